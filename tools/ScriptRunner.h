// SPDX-License-Identifier: MIT
// Runs a script of view events and commands against one canvas view and its
// log, printing what the script asks to see.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "app/commands/EditorSession.h"
#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "editor/Outcome.h"
#include "tools/ScriptHost.h"

class SceneRenderer;

// Client size of the canvas before any `size` line: the canvas of the main
// window as it starts.
inline constexpr int kDefaultCanvasWidth = 500;
inline constexpr int kDefaultCanvasHeight = 400;

// Exit status of a run stopped by a bad line.
inline constexpr int kScriptError = 2;
// Exit status of a run whose output could not be written.
inline constexpr int kOutputError = 1;

// The table of script lines that --help prints.
std::string_view ScriptHelpText();

class ScriptRunner {
  public:
    // `renderer` may be null: `render` lines then fail. With `retained`
    // every repaint is drawn into the renderer's retained frame, and `render`
    // writes that frame.
    ScriptRunner(std::ostream& out, std::ostream& err, SceneRenderer* renderer,
                 bool retained = false);
    // Tells the renderer its view goes.
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs every line of `in`; 0 when all ran, kScriptError after the first
    // line that is malformed, unknown or fails (reported on `err`), and
    // kOutputError as soon as `out` fails (the caller knows why, and says so).
    int Run(std::istream& in);

    // Runs one line; not ok, with the reason, when it is malformed, unknown
    // or fails.
    Outcome RunLine(std::string_view line);

    CQuorvView& View() { return m_session.view; }
    EditorSession& Session() { return m_session; }
    CLogView& Log() { return m_log; }
    ScriptHost& Host() { return m_host; }

  private:
    void Resize(int width, int height);
    void PrintPolygon(const char* label, const CurvePoint* points, int count);

    std::ostream& m_out;
    std::ostream& m_err;
    SceneRenderer* m_renderer;
    ScriptHost m_host;
    CLogView m_log;
    EditorSession m_session;
    CQuorvView& m_view = m_session.view;
    int m_width = 0;
    int m_height = 0;
    bool m_retained = false;
    Outcome m_repaintFailure; // the first retained repaint that failed
};
