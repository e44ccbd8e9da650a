// SPDX-License-Identifier: MIT
// The back-end choice from the environment.
#include "render/RendererFactory.h"

#include <cstdio>
#include <cstdlib>

#include "render/BatchedGl.h"
#include "render/ImmediateGl.h"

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

Outcome MakeRendererFromEnv(std::unique_ptr<GlApi>& renderer) {
    const char* value = std::getenv("QUORV_RENDERER");
    if (value == nullptr || *value == '\0') {
        renderer = MakeRenderer(RendererKind::Batched);
        return {};
    }
    if (auto kind = ParseRendererKind(value)) {
        renderer = MakeRenderer(*kind);
        return {};
    }
    const std::string text = std::string("quorv: QUORV_RENDERER=") + value +
                             " is not known (use immediate or batched); drawing batched";
    std::fprintf(stderr, "%s\n", text.c_str());
    renderer = MakeRenderer(RendererKind::Batched);
    return Outcome::Failure(text);
}
