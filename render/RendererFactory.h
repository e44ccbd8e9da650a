// Chooses the GL back-end of the window and the headless runner: the batched
// one unless QUORV_RENDERER says "immediate".
#pragma once

#include <memory>
#include <optional>
#include <string>

class GlApi;

enum class RendererKind { Immediate, Batched };

// "immediate" or "batched"; nothing for any other text.
std::optional<RendererKind> ParseRendererKind(const std::string& name);

std::unique_ptr<GlApi> MakeRenderer(RendererKind kind);

// Reads QUORV_RENDERER: unset or empty gives the batched back-end; an
// unknown value gives the batched back-end too, and a line on standard error
// that is also handed back in `warning` (left empty otherwise).
std::unique_ptr<GlApi> MakeRendererFromEnv(std::string* warning = nullptr);
