// SPDX-License-Identifier: MIT
// The text of the status bar's message pane, for the window and the
// headless runner alike.
#pragma once

#include <string>

class CQuorvView;

// What the side views say (the preview's status), or "Ready" when they say
// nothing.
std::string StatusPaneText(const CQuorvView& view);
