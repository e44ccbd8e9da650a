// SPDX-License-Identifier: MIT
// A view host that does nothing: no repaint, no box, every dialog cancelled.
// For benchmarks and tests that call the view directly and paint themselves.
#pragma once

#include <optional>
#include <string>

#include "editor/ViewHost.h"

class NullHost : public ViewHost {
  public:
    void RedrawWindow() override {}
    void MessageBox(const std::string&, MessageIcon) override {}
    void SetDocumentTitle(const std::string&) override {}
    std::optional<std::string> AskOpenFileName() override { return std::nullopt; }
    std::optional<std::string> AskSaveFileName() override { return std::nullopt; }
};
