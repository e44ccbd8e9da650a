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

std::unique_ptr<GlApi> MakeRendererFromEnv(std::string* warning) {
    if (warning)
        warning->clear();
    const char* value = std::getenv("QUORV_RENDERER");
    if (value == nullptr || *value == '\0')
        return MakeRenderer(RendererKind::Batched);
    if (auto kind = ParseRendererKind(value))
        return MakeRenderer(*kind);
    const std::string text = std::string("quorv: QUORV_RENDERER=") + value +
                             " is not known (use immediate or batched); drawing batched";
    std::fprintf(stderr, "%s\n", text.c_str());
    if (warning)
        *warning = text;
    return MakeRenderer(RendererKind::Batched);
}
