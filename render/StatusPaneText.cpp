// SPDX-License-Identifier: MIT
// The message pane's text.
#include "render/StatusPaneText.h"

#include "render/Preview.h"

std::string StatusPaneText(const CQuorvView& view) {
    std::string text = PreviewStatusText(view);
    return text.empty() ? std::string("Ready") : text;
}
