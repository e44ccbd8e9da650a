// SPDX-License-Identifier: MIT
// Chooses the GL back-end of the window and the headless runner: the batched
// one unless QUORV_RENDERER says "immediate".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "editor/Outcome.h"

class GlApi;

enum class RendererKind { Immediate, Batched };

// "immediate" or "batched"; nothing for any other text.
std::optional<RendererKind> ParseRendererKind(const std::string& name);

std::unique_ptr<GlApi> MakeRenderer(RendererKind kind);

// Makes the back-end QUORV_RENDERER names into `renderer`: unset or empty
// gives the batched back-end. An unknown value gives the batched back-end
// too, with a line on standard error, and is not ok with that line. The
// batched back-end culls as QUORV_CULL says (auto, on or off; unset or
// empty: auto, by the GL renderer), an unknown value reported the same way.
Outcome MakeRendererFromEnv(std::unique_ptr<GlApi>& renderer);
