// SPDX-License-Identifier: MIT
// The script interpreter: one line at a time, tokens split at white space.
#include "tools/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "refine/FamilyStep.h"
#include "refine/SchemeTable.h"
#include "render/GlApi.h"
#include "render/Preview.h"
#include "render/Scene.h"
#include "render/SceneExport.h"
#include "render/ViewMapping.h"
#include "tools/SceneRenderer.h"

namespace {

// A raw string, so spaces and line breaks print as they stand here, and the text starts right
// after the opening bracket so that no blank line comes first. The limits in it, such as 1 to 8
// levels and 1/16 to 4096 times, are plain text: a change to kMinPreviewLevels, kMaxPreviewLevels,
// kMinZoom or kMaxZoom has to be made here too, and in the messages of RunLine that spell them
// out.
constexpr std::string_view kHelp =
    R"(usage: quorv-script [--retained] [SCRIPT]
       quorv-script --help | --version

Runs the canvas view without a window. Commands are read from SCRIPT, or from
standard input when SCRIPT is "-" or absent, one per line ("--" before a
SCRIPT whose name starts with '-'). Blank lines and lines whose first
non-blank character is '#' are skipped.

  size W H           resize the canvas to W x H client pixels, as the window
                     does (before any size line: 500 x 400)
  rclick X Y         right button released at (X, Y)
  lpress X Y         left button pressed at (X, Y)
  lmove X Y          mouse moved to (X, Y)
  lrelease X Y       left button released at (X, Y)
  command ID         a canvas command, by name (ID_SCHEME_SP3) or value (32788)
  answer PATH        queue PATH as the result of the next file dialog; PATH is
                     the rest of the line, spaces included (only the blanks
                     before it and at the end of the line are dropped)
  answer cancel      queue a cancelled file dialog (with nothing queued, a
                     dialog is cancelled; replacing a file counts as yes)
  points             print "points N", then one "x y s" line per point
  previous           the same for the previous polygon ("previous N")
  log                print "log: " and the log text, escaped
  title              print "title: " and the document title
  history            print "history: U undo, R redo", the steps that can be
                     undone and redone (command ID_EDIT_UNDO and
                     command ID_EDIT_REDO take them back and do them again)
  repaints           print "repaints: N", the repaints the view asked for
  frames             print "frames: P partial, F full", the retained frames
                     drawn so far (both 0 without --retained)
  preview SCHEME [L] show the refinement preview: SCHEME is none, sp3, sp4
                     or butterfly, L the number of presses, 1 to 8 (4 until
                     a preview line sets it; without L it stays)
  preview fourpoint [L] [w=W]
  preview lr [L] [degree=D]
  preview mask [L] mask=A,B,...
                     preview a member of a scheme family: the four-point
                     scheme with tension W (1/16 by default: "Butterfly"),
                     Lane-Riesenfeld of degree D, 1 to 9 (3 by default:
                     "sp4"), or the binary scheme of the mask A, B, ...
                     whose even and odd coefficients each sum to 1
  step fourpoint|lr|mask [PARAMETER]
                     one refinement step of the family member, as the
                     window's Curve > Family Step makes it (its log entry
                     names the member: "fourpoint w=0.05"; ID_EDIT_UNDO
                     takes it back)
  unstep fourpoint|lr [PARAMETER]
                     its reverse step, where it has one (fourpoint: the
                     old points stay; lr degree 2 and 3: "sp3 Reverse" and
                     "sp4 Reverse")
  comb on|off        show or hide the curvature comb (on fits its scale)
  comb fit|longer|shorter|denser|sparser
                     fit the comb's scale again, double or halve it, or
                     make its teeth twice or half as dense
  preview-points     print "preview N", then the previewed polygon as points
                     prints the current one (N is 0 when nothing is previewed)
  render FILE.png    draw the scene with OpenGL offscreen, write a PNG,
                     with the preview and the comb when they are on, as the
                     view stands (zoomed and panned)
  export FILE [SCALE]
                     write what the canvas shows, by FILE's extension: .pdf
                     or .svg (a drawing, one canvas unit one point), .png
                     (SCALE pixels per unit: 1, 2 or 4, by default 2) or .csv
                     (the polygon as exact "x,y,static" rows, and the preview,
                     when one is shown, in a second file: "a.csv" gives
                     "a.preview.csv"); FILE is one word
  status             print "status: " and the text of the window's message
                     pane ("Ready", or what the preview and the comb show)
  zoom Z X Y         zoom to Z times (1/16 to 4096, 0.0625 written out)
                     about the canvas point (X, Y), which stays where it is
  zoom fit           zoom so that the polygon, the preview and the comb fit
  zoom 1             back to 100 % with no pan
  pan DX DY          move the view by DX, DY screen pixels

Message boxes print as "message error: TEXT" or "message info: TEXT", file
dialogs as "dialog save" or "dialog open". A malformed or unknown line stops
the run with "quorv-script: line N: " and the reason on standard error, exit
status 2. An unknown option or more than one script gives the usage line and
exit status 2; output that cannot be written ends the run with "write error"
and exit status 1.

With --retained every repaint is drawn into a retained offscreen frame, as
the window's canvas keeps its own: after a mouse edit only the pixels it
changed are drawn again, after anything else the whole scene. render then
writes that frame. Without it, render paints the scene afresh.
)";

// The tokens are views into `line`, not copies, so the line's text must outlive them. "  size 640
// 480\r" gives "size", "640" and "480": the carriage return counts as white space, so scripts with
// CR LF line ends work. A blank line gives an empty vector.
std::vector<std::string_view> SplitTokens(std::string_view line) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    std::vector<std::string_view> tokens;
    std::size_t pos = 0;
    while (true) {
        pos = line.find_first_not_of(kSpace, pos);
        if (pos == std::string_view::npos)
            break;
        // The last token may have no white space after it; the search then gives npos, which min
        // turns into the end of the line. The next search starts there, finds nothing and ends the
        // loop.
        const std::size_t end = std::min(line.find_first_of(kSpace, pos), line.size());
        tokens.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return tokens;
}

// The line from the token `from` (a view into it) to its end, without the
// trailing blanks and line-end characters.
std::string_view RestOfLine(std::string_view line, std::string_view from) {
    // The subtraction is defined only because `from` points into the same characters as `line`; a
    // token copied into its own string would not do.
    std::string_view rest = line.substr(static_cast<std::size_t>(from.data() - line.data()));
    const std::size_t end = rest.find_last_not_of(" \t\r\n\v\f");
    // For "answer  my file.txt \r" and the token "my" this gives "my file.txt", inner space kept.
    // If nothing but blanks were left, npos + 1 would wrap to 0 and the result would be empty.
    return rest.substr(0, end + 1);
}

// A finite decimal number, as the zoom line takes its values.
std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over by hand.
    if (first != last && *first == '+')
        ++first;
    // The fixed format leaves exponents out: "1e3" stops at the "e", `end` is then short of
    // `last`, and the token is refused. from_chars does read "inf" and "nan", which is why the
    // result is also tested with isfinite.
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (ec != std::errc{} || end != last || first == last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The whole token has to be a number that fits an int: "+7" gives 7, while "12px" and "3.5" stop
// early and 99999999999 is out of range, so all three give nothing.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc{} || end != last || first == last)
        return std::nullopt;
    return value;
}

// Takes the GL calls of a resize that happens with no context to draw in.
class NoGl : public GlApi {
  public:
    // No call hands a value back, so empty bodies are enough: code that draws through this object
    // runs to its end as if a context were there.
    void Clear(unsigned) override {}
    void Color3f(float, float, float) override {}
    void Begin(unsigned) override {}
    void End() override {}
    void Vertex2f(float, float) override {}
    void Rectf(float, float, float, float) override {}
    void Flush() override {}
    void Viewport(int, int, int, int) override {}
    void LoadIdentity() override {}
    void Scissor(int, int, int, int) override {}
    void Enable(unsigned) override {}
    void Disable(unsigned) override {}
};

// Puts the offending token between quotes in an error message, so that its start and end can be
// seen.
std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

} // namespace

// The view refers to a string literal, which lives as long as the program, so the caller may keep
// it.
std::string_view ScriptHelpText() {
    return kHelp;
}

// The session is given the addresses of the host and the log, so both belong to this object and
// have to live as long as the session does. `renderer` may be null: the lines that need one then
// fail with a reason and the others work as usual.
ScriptRunner::ScriptRunner(std::ostream& out, std::ostream& err, SceneRenderer* renderer,
                           bool retained)
    : m_out(out), m_err(err), m_renderer(renderer), m_host(out), m_session(m_host, &m_log),
      m_retained(retained) {
    m_log.m_pCanvasView = &m_view;
    // The size is set before the redraw hook below is installed, so the hook finds a valid width
    // and height from its first call on.
    Resize(kDefaultCanvasWidth, kDefaultCanvasHeight);
    if (m_retained) {
        // A redraw request returns nothing, so a failed draw is parked in m_repaintFailure until
        // RunLine takes it out at its end and returns it. While a failure is parked, further
        // repaints of the same line are skipped, which keeps the first reason and not a later one.
        // The hook captures `this`, so the runner must stay at its address.
        m_host.SetRedrawHook([this] {
            // A canvas without pixels has no frame to draw into.
            if (!m_repaintFailure.ok || m_width < 1 || m_height < 1)
                return;
            m_repaintFailure = m_renderer
                                   ? m_renderer->RepaintRetained(m_session, m_width, m_height)
                                   : Outcome::Failure("render: no renderer");
        });
    }
}

ScriptRunner::~ScriptRunner() {
    // The renderer is only pointed to and may outlive this runner. The offscreen one knows its
    // retained canvas by the address of the view, so without this call it would keep a dangling
    // reference, and a later session at the same address would pass for the old one. The members
    // still exist while this body runs, so the session can be handed over.
    if (m_renderer)
        m_renderer->ForgetView(m_session);
}

// The size is kept here as well because the render line and the redraw hook pass it to the
// renderer. Zero is let through: such a canvas has no pixels, so repaints are skipped and render
// refuses.
void ScriptRunner::Resize(int width, int height) {
    m_width = width;
    m_height = height;
    // The canvas's own resize handler; it asks for no repaint. The offscreen
    // renderer resizes again with its context current before it draws.
    NoGl gl;
    OnSize(gl, m_view, width, height);
}

// Writes a heading with the count, then one line per point. With a count of 0 the pointer is not
// read, so it may be null.
void ScriptRunner::PrintPolygon(const char* label, const CurvePoint* points, int count) {
    // 17 significant digits take at most 24 characters for a double, as in
    // "-1.2345678901234567e-308", so a line needs at most 53 bytes with its flag, separators and
    // final zero.
    char buf[96];
    m_out << label << ' ' << count << '\n';
    for (int i = 0; i < count; ++i) {
        // With 17 significant digits a double reads back as exactly the same value, at the price
        // of longer text: 0.1 prints as 0.10000000000000001. A static point at (0.1, 2) gives
        // "0.10000000000000001 2 1".
        std::snprintf(buf, sizeof buf, "%.17g %.17g %d\n", points[i].x, points[i].y,
                      points[i].bStatic ? 1 : 0);
        m_out << buf;
    }
}

// Carries out one script line. An ok Outcome means go on, and blank and comment lines give one
// too; a failure holds the reason without the line number, which Run puts in front. The tokens
// point into `line`, so its text must not change during the call.
Outcome ScriptRunner::RunLine(std::string_view line) {
    const std::vector<std::string_view> tok = SplitTokens(line);
    if (tok.empty() || tok[0].front() == '#')
        return {};
    const std::string_view verb = tok[0];
    const std::size_t args = tok.size() - 1;

    auto wrongArgs = [&](const char* usage) -> Outcome {
        return Outcome::Failure(std::string(verb) + ": expected " + usage);
    };
    // Writes to `a` and `b` only when both tokens are good, and otherwise names the first bad one:
    // "size 10 x" gives "size: not a whole number: 'x'".
    auto twoInts = [&](const char* usage, int& a, int& b) -> Outcome {
        if (args != 2)
            return wrongArgs(usage);
        const std::optional<int> pa = ParseInt(tok[1]);
        const std::optional<int> pb = ParseInt(tok[2]);
        if (!pa || !pb) {
            return Outcome::Failure(std::string(verb) +
                                    ": not a whole number: " + Quoted(!pa ? tok[1] : tok[2]));
        }
        a = *pa;
        b = *pb;
        return {};
    };
    auto noArgs = [&]() -> Outcome { return args == 0 ? Outcome{} : wrongArgs("no arguments"); };

    if (verb == "size") {
        int w = 0, h = 0;
        if (Outcome failed = twoInts("W H", w, h); !failed.ok)
            return failed;
        if (w < 0 || h < 0) {
            return Outcome::Failure("size: width and height must not be negative");
        }
        Resize(w, h);
    } else if (verb == "rclick" || verb == "lpress" || verb == "lmove" || verb == "lrelease") {
        int x = 0, y = 0;
        if (Outcome failed = twoInts("X Y", x, y); !failed.ok)
            return failed;
        // The coordinates are not checked against the canvas size, so a script can drag outside
        // the canvas or to negative positions, and the view's handlers get the point as written.
        const CPoint p{x, y};
        if (verb == "rclick")
            m_view.OnRButtonUp(0, p);
        else if (verb == "lpress")
            m_view.OnLButtonDown(0, p);
        else if (verb == "lmove")
            m_view.OnMouseMove(0, p);
        else
            m_view.OnLButtonUp(0, p);
    } else if (verb == "command") {
        if (args != 1)
            return wrongArgs("one command identifier or value");
        // A name that cannot be read and a number that is no command end in the same message. The
        // test for an empty result comes first, since the value is read only after it.
        const std::optional<int> id = ParseCommand(tok[1]);
        if (!id || !RunCommand(m_session, *id)) {
            return Outcome::Failure("command: unknown command " + Quoted(tok[1]));
        }
    } else if (verb == "answer") {
        // The path is the rest of the line, so that names with spaces work.
        if (args == 0)
            return wrongArgs("a path or cancel");
        // The whole rest is compared with "cancel", so "answer cancel me.txt" queues a file name.
        // A file called just "cancel" can be given as "./cancel".
        const std::string_view path = RestOfLine(line, tok[1]);
        if (path == "cancel")
            m_host.QueueAnswer(std::nullopt);
        else
            m_host.QueueAnswer(std::string(path));
    } else if (verb == "points") {
        if (Outcome failed = noArgs(); !failed.ok)
            return failed;
        PrintPolygon("points", m_view.Model().m_points.get(), m_view.Model().m_nPoints);
    } else if (verb == "previous") {
        if (Outcome failed = noArgs(); !failed.ok)
            return failed;
        PrintPolygon("previous", m_view.Model().m_prevPoints.get(), m_view.Model().m_nPrevPoints);
    } else if (verb == "preview" && args >= 1 && FindFamily(tok[1]) != nullptr) {
        // This branch has to stand before the plain preview branch further down, which has the
        // same verb: family names are taken here, and scheme names, unknown names and a missing
        // name fall through to that one.
        const Family family = FindFamily(tok[1])->family;
        // The current number of levels is the starting value, so a line without a level keeps it.
        int levels = m_session.sides.m_nPreviewLevels;
        std::string_view word;
        for (std::size_t k = 2; k < tok.size(); ++k) {
            // The first token with an equals sign is the member's parameter, before or after the
            // level: "preview fourpoint 5 w=0.05" and "preview fourpoint w=0.05 5" mean the same.
            // A second such token goes on to the number test below and is refused there.
            if (tok[k].find('=') != std::string_view::npos && word.empty()) {
                word = tok[k];
                continue;
            }
            const std::optional<int> l = ParseInt(tok[k]);
            if (!l || *l < kMinPreviewLevels || *l > kMaxPreviewLevels || k > 3) {
                return Outcome::Failure("preview: levels must be a whole number from 1 to 8: " +
                                        Quoted(tok[k]));
            }
            levels = *l;
        }
        std::string problem;
        // Where no parameter was written, `word` is an empty view. A refused parameter gives no
        // member and leaves its reason in `problem`. The preview is set only after this, so a bad
        // line does not change it.
        const std::optional<SchemeParameters> member = ParseMemberParameter(family, word, problem);
        if (!member)
            return Outcome::Failure("preview: " + problem);
        SetFamilyPreview(m_view, m_session.sides, family, *member, levels);
    } else if (verb == "step" || verb == "unstep") {
        if (args != 1 && args != 2)
            return wrongArgs("fourpoint, lr or mask, and optionally its parameter");
        const FamilyRow* row = FindFamily(tok[1]);
        if (row == nullptr)
            return Outcome::Failure(std::string(verb) + ": unknown family " + Quoted(tok[1]));
        std::string problem;
        // The parameter is one token and may be left out, in which case an empty view is passed,
        // as for a family preview. There is no level here: the line makes a single step.
        const std::optional<SchemeParameters> member =
            ParseMemberParameter(row->family, args == 2 ? tok[2] : std::string_view{}, problem);
        if (!member)
            return Outcome::Failure(std::string(verb) + ": " + problem);
        if (verb == "step")
            RefineMember(m_view, m_view.Log(), row->family, *member);
        else
            UnrefineMember(m_view, m_view.Log(), row->family, *member);
    } else if (verb == "preview") {
        if (args != 1 && args != 2)
            return wrongArgs("none, sp3, sp4 or butterfly, and optionally the levels");
        const std::string_view name = tok[1];
        // kPreviewNone also serves as the mark for a name that was not found. If it is still there
        // after the loop, only the word "none" is accepted: "preview sp5" is refused, "preview
        // none" goes on.
        int scheme = kPreviewNone;
        for (const SchemeRow& row : SchemeTable())
            if (name == row.scriptName)
                scheme = row.scheme;
        if (scheme == kPreviewNone && name != "none") {
            return Outcome::Failure("preview: unknown scheme " + Quoted(name));
        }
        int levels = m_session.sides.m_nPreviewLevels;
        if (args == 2) {
            const std::optional<int> l = ParseInt(tok[2]);
            if (!l || *l < kMinPreviewLevels || *l > kMaxPreviewLevels) {
                return Outcome::Failure("preview: levels must be a whole number from 1 to 8: " +
                                        Quoted(tok[2]));
            }
            levels = *l;
        }
        SetPreview(m_view, m_session.sides, scheme, levels);
    } else if (verb == "comb") {
        // The comb's verbs are its rows of the command table.
        struct CombVerb {
            std::string_view name;
            int id;
        };
        // These words run as commands by identifier, the same way the command line does. "on" and
        // "off" are not in the table because they name a state, which SetComb takes directly.
        static constexpr CombVerb kCombVerbs[] = {{"fit", ID_COMB_FIT},
                                                  {"longer", ID_COMB_LONGER},
                                                  {"shorter", ID_COMB_SHORTER},
                                                  {"denser", ID_COMB_DENSER},
                                                  {"sparser", ID_COMB_SPARSER}};
        // Reads tok[1], which exists only when the line has an argument; the caller below checks
        // the count before calling it.
        const auto verbOf = [&tok]() -> const CombVerb* {
            for (const CombVerb& c : kCombVerbs)
                if (tok[1] == c.name)
                    return &c;
            return nullptr;
        };
        const CombVerb* combVerb = args == 1 ? verbOf() : nullptr;
        // The count is tested first so that tok[1] is not read on a bare "comb".
        if (args != 1 || (tok[1] != "on" && tok[1] != "off" && combVerb == nullptr))
            return wrongArgs("on, off, fit, longer, shorter, denser or sparser");
        if (combVerb != nullptr)
            RunCommand(m_session, combVerb->id);
        else
            SetComb(m_view, m_session.sides, tok[1] == "on");
    } else if (verb == "preview-points") {
        if (Outcome failed = noArgs(); !failed.ok)
            return failed;
        const PreviewResult r = ComputePreview(m_session.Scene());
        // With nothing to preview the result has no points, and the count is forced to 0 so that
        // PrintPolygon does not read through a null pointer.
        PrintPolygon("preview", r.points, r.points ? r.count : 0);
    } else if (verb == "status") {
        if (Outcome failed = noArgs(); !failed.ok)
            return failed;
        // The window's pane follows every paint; here both side views are
        // brought up to date with the edits first, as a paint would (a
        // retained frame then draws them whole once: its side views no
        // longer follow the last computation).
        ComputeSideViews(m_session.Scene());
        m_out << "status: " << SideViewStatusText(m_session.Scene()) << '\n';
    } else if (verb == "log") {
        if (Outcome failed = noArgs(); !failed.ok)
            return failed;
        // The log may span several lines; escaping keeps the answer on one, with each line feed
        // shown as a backslash and an "n".
        m_out << "log: " << EscapeText(m_log.m_strLog.str()) << '\n';
    } else if (verb == "title") {
        if (Outcome failed = noArgs(); !failed.ok)
            return failed;
        m_out << "title: " << m_host.Title() << '\n';
    } else if (verb == "history") {
        if (Outcome failed = noArgs(); !failed.ok)
            return failed;
        const History& history = m_view.Model().GetHistory();
        m_out << "history: " << history.UndoCount() << " undo, " << history.RedoCount()
              << " redo\n";
    } else if (verb == "repaints") {
        if (Outcome failed = noArgs(); !failed.ok)
            return failed;
        // This counts requests and not drawings: the host adds one before it calls the redraw
        // hook, so a repaint the hook skipped is in the number too.
        m_out << "repaints: " << m_host.Repaints() << '\n';
    } else if (verb == "frames") {
        if (Outcome failed = noArgs(); !failed.ok)
            return failed;
        const long long partial = m_renderer ? m_renderer->PartialFrames() : 0;
        const long long full = m_renderer ? m_renderer->FullFrames() : 0;
        m_out << "frames: " << partial << " partial, " << full << " full\n";
    } else if (verb == "render") {
        if (args != 1)
            return wrongArgs("one output file");
        // Only render refuses an empty canvas; the size line that made it was accepted.
        if (m_width < 1 || m_height < 1) {
            return Outcome::Failure("render: the canvas is " + std::to_string(m_width) + " x " +
                                    std::to_string(m_height) + " pixels, nothing to draw");
        }
        if (!m_renderer) {
            return Outcome::Failure("render: no renderer");
        }
        // The driver can crash and take the process with it, so what the script has printed so far
        // is pushed out before it is called.
        m_out.flush();
        // With a retained frame the picture is what the repaints so far have left in it, and the
        // renderer paints it first only if it has no frame at this size.
        if (m_retained)
            return m_renderer->WriteRetainedPng(m_session, m_width, m_height, std::string(tok[1]));
        return m_renderer->RenderPng(m_session, m_width, m_height, std::string(tok[1]));
    } else if (verb == "export") {
        if (args != 1 && args != 2)
            return wrongArgs("FILE [SCALE]");
        ExportOptions options;
        const std::string path(tok[1]);
        if (args == 2) {
            // The scale is refused for the other formats instead of being ignored, and before
            // anything is written.
            if (ExportFormatOf(path) != ExportFormat::Png)
                return Outcome::Failure("export: a scale is given for a .png file only");
            int scale = 0;
            const char* first = tok[2].data();
            const char* last = first + tok[2].size();
            const auto parsed = std::from_chars(first, last, scale);
            // The token must be used up to its end, so "2x" is refused, and so is "3", which is a
            // number but no allowed scale. Unlike ParseInt, this takes no leading plus sign.
            if (parsed.ec != std::errc() || parsed.ptr != last || !IsPngScale(scale))
                return Outcome::Failure("export: the scale must be 1, 2 or 4: " + Quoted(tok[2]));
            options.pngScale = scale;
        }
        const ExportResult exported = ExportView(m_session.Scene(), path, options);
        if (!exported.outcome.ok) {
            // One line on standard error: the file and the reason.
            std::string reason = exported.outcome.reason;
            // Each line feed becomes a colon and a space, so "a.csv\nNo space left" reads "a.csv:
            // No space left". The search goes on from the replaced spot, and as the new text has
            // no line feed, the loop ends.
            for (std::size_t at = reason.find('\n'); at != std::string::npos;
                 at = reason.find('\n', at))
                reason.replace(at, 1, ": ");
            return Outcome::Failure("export: " + reason);
        }
    } else if (verb == "zoom") {
        if (args == 1 && tok[1] == "fit") {
            // Fit and 1 run as commands, so they do just what the command line does with the same
            // identifiers.
            RunCommand(m_session, ID_ZOOM_TO_FIT);
        } else if (args == 1 && ParseNumber(tok[1]) == 1.0) {
            // Reached for any spelling of one, such as "1", "1.0" or "+1". Text that is no number
            // gives an empty optional, which is unequal to 1.0, so it ends in the usage message,
            // as does a lone "zoom 2".
            RunCommand(m_session, ID_ZOOM_ACTUAL_SIZE);
        } else if (args == 3) {
            std::optional<double> v[3];
            // The test asks whether a number was read and not whether it is zero, so "zoom 2 0 0"
            // zooms about the canvas corner.
            for (std::size_t k = 0; k < 3; ++k)
                if (!(v[k] = ParseNumber(tok[k + 1])))
                    return Outcome::Failure("zoom: not a number: " + Quoted(tok[k + 1]));
            // Both ends are allowed. Only Z is limited; the fixed point may lie outside the
            // canvas.
            if (!(*v[0] >= kMinZoom && *v[0] <= kMaxZoom))
                return Outcome::Failure("zoom: Z must be from 0.0625 to 4096: " + Quoted(tok[1]));
            m_view.SetViewMap(ZoomedAbout(m_view.Map(), *v[0], *v[1], *v[2]));
        } else {
            return wrongArgs("Z X Y, fit or 1");
        }
    } else if (verb == "pan") {
        int dx = 0, dy = 0;
        if (Outcome failed = twoInts("DX DY", dx, dy); !failed.ok)
            return failed;
        // The new map is made from the current one, so pans add up on top of the zoom in force.
        m_view.SetViewMap(Panned(m_view.Map(), dx, dy));
    } else {
        return Outcome::Failure("unknown line: " + Quoted(verb));
    }
    // A repaint the line caused that could not be drawn stops the run.
    if (!m_repaintFailure.ok)
        return std::exchange(m_repaintFailure, Outcome{});
    return {};
}

// The default is a failure and not a silent success: with --retained, a renderer that draws only
// single pictures stops the run at its first repaint, with this reason.
Outcome SceneRenderer::RepaintRetained(EditorSession&, int, int) {
    return Outcome::Failure("render: this renderer keeps no frame");
}

Outcome SceneRenderer::WriteRetainedPng(EditorSession&, int, int, const std::string&) {
    return Outcome::Failure("render: this renderer keeps no frame");
}

long long SceneRenderer::PartialFrames() const {
    return 0;
}

long long SceneRenderer::FullFrames() const {
    return 0;
}

// The defaults above keep nothing of a session, so there is nothing to drop. A renderer that holds
// on to the view has to override this.
void SceneRenderer::ForgetView(EditorSession&) {}

// Runs the script until its end or the first failure and returns the exit status: 0, kScriptError
// or kOutputError. Blank and comment lines count in the line number, so it matches an editor's.
// Only bad_alloc is caught, so GlDriverShortOfMemory passes through to the caller.
int ScriptRunner::Run(std::istream& in) {
    std::string line;
    for (long long number = 1; std::getline(in, line); ++number) {
        Outcome done;
        try {
            done = RunLine(line);
        } catch (const std::bad_alloc&) {
            // A buffer the line needed (a preview, a comb, a frame, the
            // batched arrays) could not be had; the view keeps what it had.
            // The message itself may not fit either: then it is written
            // without the line's text.
            try {
                // The message starts with the line's own text, as in "preview sp3 8: not enough
                // memory". front() needs a token, and there is one: splitting a blank line
                // allocates nothing, so such a line cannot get here.
                done = Outcome::Failure(std::string(RestOfLine(line, SplitTokens(line).front())) +
                                        ": not enough memory");
            } catch (const std::bad_alloc&) {
                m_out.flush();
                // The parts go straight to the stream, with no message string to be built from
                // them. As at the other exits, lost output outweighs the script error in the
                // status.
                m_err << "quorv-script: line " << number << ": not enough memory\n";
                return m_out ? kScriptError : kOutputError;
            }
        }
        // What the script asked to see is lost: going on would only hide it.
        if (!m_out)
            return kOutputError;
        if (!done.ok) {
            // Standard output is flushed first so that the results of earlier lines come before
            // the message when both streams go to one place, and so that the test of m_out below
            // sees a failure of bytes still in the buffer.
            m_out.flush();
            m_err << "quorv-script: line " << number << ": " << done.reason << '\n';
            return m_out ? kScriptError : kOutputError;
        }
    }
    // Short output may sit in the buffer until now, so a full disk or closed pipe can show up only
    // here. Without the flush before the test, the run would return 0 for output that was lost.
    m_out.flush();
    return m_out ? 0 : kOutputError;
}
