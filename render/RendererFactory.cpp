// SPDX-License-Identifier: MIT
// The back-end choice from the environment.
#include "render/RendererFactory.h"

#include <cstdio>
#include <cstdlib>

#include "render/BatchedGl.h"
#include "render/ImmediateGl.h"

// Turns environment settings into a GL back-end, matching names exactly, case included.
// MakeRendererFromEnv picks the back-end first and reads the culling setting only for the batched
// one. Bad values never stop it: their messages are gathered into one failed Outcome, and the
// renderer is set all the same.
std::optional<RendererKind> ParseRendererKind(const std::string& name) {
    if (name == "immediate")
        return RendererKind::Immediate;
    if (name == "batched")
        return RendererKind::Batched;
    return std::nullopt;
}

std::unique_ptr<GlApi> MakeRenderer(RendererKind kind) {
    if (kind == RendererKind::Immediate)
        return std::make_unique<ImmediateGl>();
    return std::make_unique<BatchedGl>();
}

namespace {

// The batched back-end's culling as QUORV_CULL says: unset or empty is
// "auto"; an unknown value is reported and taken as "auto".
Outcome CullingFromEnv(BatchedGl& batched) {
    const char* value = std::getenv("QUORV_CULL");
    if (value == nullptr || *value == '\0')
        return {};
    // SetCulling is called only for a value that parses; otherwise the back-end keeps the mode it
    // was constructed with.
    if (auto mode = ParseCullMode(value)) {
        batched.SetCulling(*mode);
        return {};
    }
    const std::string text = std::string("quorv: QUORV_CULL=") + value +
                             " is not known (use auto, on or off); culling by the renderer";
    std::fprintf(stderr, "%s\n", text.c_str());
    return Outcome::Failure(text);
}

} // namespace

Outcome MakeRendererFromEnv(std::unique_ptr<GlApi>& renderer) {
    const char* value = std::getenv("QUORV_RENDERER");
    // Holds a value on every path to the dereference below: a failed parse empties it, and the
    // fallback fills it again.
    std::optional<RendererKind> kind = RendererKind::Batched;
    std::string text;
    if (value != nullptr && *value != '\0') {
        kind = ParseRendererKind(value);
        if (!kind) {
            text = std::string("quorv: QUORV_RENDERER=") + value +
                   " is not known (use immediate or batched); drawing batched";
            std::fprintf(stderr, "%s\n", text.c_str());
            kind = RendererKind::Batched;
        }
    }
    if (*kind == RendererKind::Immediate) {
        renderer = MakeRenderer(RendererKind::Immediate);
    } else {
        // Kept as the concrete type until culling is set, then moved into the base pointer.
        auto batched = std::make_unique<BatchedGl>();
        // With both variables unknown the reason has two lines; with only QUORV_CULL unknown, no
        // leading newline.
        if (const Outcome cull = CullingFromEnv(*batched); !cull.ok)
            text += (text.empty() ? "" : "\n") + cull.reason;
        renderer = std::move(batched);
    }
    return text.empty() ? Outcome{} : Outcome::Failure(text);
}
