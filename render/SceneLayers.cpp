// SPDX-License-Identifier: MIT
// The table of the scene's layers, in drawing order.
#include "render/SceneLayers.h"

#include <array>

namespace {

constexpr std::array<const SceneLayer*, 5> kLayers = {&kGridLayer, &kPreviousLayer, &kPreviewLayer,
                                                      &kCombLayer, &kCurrentLayer};

} // namespace

std::span<const SceneLayer* const> SceneLayers() {
    return kLayers;
}

const SceneLayer& LayerRow(Layer layer) {
    return *kLayers[static_cast<std::size_t>(layer)];
}
