// SPDX-License-Identifier: MIT
// The main window and its command routing.
#include "app/CMainFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBitmap>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "app/AppIds.h"
#include "app/CQuorvDoc.h"
#include "app/CanvasWidget.h"
#include "app/CommandKeys.h"
#include "app/ElidedLabel.h"
#include "app/ExportDialog.h"
#include "app/PrintView.h"
#include "app/SchemeFamilyDialog.h"
#include "app/ShortcutList.h"
#include "app/ZoomControls.h"
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/PreviewEntries.h"
#include "editor/History.h"
#include "platform/KeyIndicators.h"
#include "platform/OwnedDialog.h"
#include "platform/QtLogDisplay.h"
#include "platform/WindowFrame.h"
#include "refine/SchemeTable.h"
#include "render/Preview.h"

namespace {

// The command table names the framework's About by its value.
static_assert(static_cast<int>(ID_ABOUT_ROW) == static_cast<int>(ID_APP_ABOUT));

constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 15;

// The toolbar, left to right, as the command table lists its rows: a
// separator between two groups.
std::vector<ToolbarEntry> MakeToolbar() {
    std::vector<ToolbarEntry> bar;
    int group = -1;
    for (const CommandRow& row : ToolbarCommands()) {
        if (group >= 0 && row.group != group)
            bar.push_back({ID_SEPARATOR, -1});
        group = row.group;
        bar.push_back({row.id, row.image});
    }
    return bar;
}

const std::vector<ToolbarEntry>& Toolbar() {
    static const std::vector<ToolbarEntry> bar = MakeToolbar();
    return bar;
}

// The strip's button-face colour (silver) shows the toolbar's own face.
QPixmap ButtonImage(const QImage& strip, int index) {
    QPixmap face =
        QPixmap::fromImage(strip.copy(index * kButtonWidth, 0, kButtonWidth, kButtonHeight));
    face.setMask(face.createMaskFromColor(QColor(192, 192, 192)));
    return face;
}

// Prompts: status-bar text and tooltip. The canvas commands have none.
struct Prompt {
    int id;
    const char* status;
    const char* tip;
};
constexpr Prompt kPrompts[] = {
    {ID_APP_ABOUT, "Display program information, version number and copyright", "About"},
    {ID_APP_EXIT, "Quit the application; prompts to save documents", "Exit"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar", "Toggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar", "Toggle StatusBar"},
};

void ApplyPrompt(QAction* action, int id) {
    action->setStatusTip(QString());
    action->setToolTip(QString());
    for (const Prompt& p : kPrompts) {
        if (p.id == id) {
            action->setStatusTip(QString::fromLatin1(p.status));
            action->setToolTip(QString::fromLatin1(p.tip));
        }
    }
}

} // namespace

std::span<const ToolbarEntry> ToolbarLayout() {
    return Toolbar();
}

CMainFrame::CMainFrame(CQuorvDoc& doc, std::function<bool(int)> appCommand)
    : m_doc(doc), m_appCommand(std::move(appCommand)), m_host(*this) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Files dropped anywhere on the window are loaded.
    setAcceptDrops(true);
    m_host.SetTitleSink([this](const std::string& title) { m_doc.SetTitle(title); });
    m_doc.SetTitleListener([this] { UpdateCaption(); });
    UpdateCaption();
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    if (m_canvas)
        m_canvas->View().Model().GetHistory().SetChangeListener({});
    m_doc.SetTitleListener({});
    m_log.SetDisplay(nullptr);
    m_host.SetCanvas(nullptr);
}

int CMainFrame::OnCreate() {
    // The client area comes first, so the panes exist before the bars.
    OnCreateClient();
    CreateMenus();
    if (!CreateToolBar())
        return -1;
    if (!CreateStatusBar())
        return -1;
    CreateAccelerators();
    CreateKeyboardAccess();
    return 0;
}

bool CMainFrame::OnCreateClient() {
    const int clientHeight = height();

    m_wndSplitter = new QSplitter(Qt::Vertical, this);
    m_wndSplitter->setObjectName(QStringLiteral("splitter"));
    m_wndSplitter->setChildrenCollapsible(false);

    m_logDisplay = new QtLogDisplay(m_wndSplitter);
    m_logDisplay->setObjectName(QStringLiteral("log"));
    m_canvas = new CanvasWidget(m_host, &m_log, m_wndSplitter);
    m_canvas->setObjectName(QStringLiteral("canvas"));
    m_wndSplitter->addWidget(m_logDisplay);
    m_wndSplitter->addWidget(m_canvas);
    // The log row keeps its height; all growth goes to the canvas.
    m_wndSplitter->setStretchFactor(0, 0);
    m_wndSplitter->setStretchFactor(1, 1);
    m_wndSplitter->setSizes({kLogPaneHeight, std::max(0, clientHeight - kLogPaneHeight)});
    setCentralWidget(m_wndSplitter);

    m_host.SetCanvas(m_canvas);
    m_log.SetDisplay(m_logDisplay);
    m_logDisplay->SetActivationHandler([this] { OnLogActivated(); });

    m_log.m_pCanvasView = &m_canvas->View();
    SetActiveView(&m_canvas->View());
    // The active view has the keyboard focus, as a frame gives it.
    m_canvas->setFocus(Qt::OtherFocusReason);
    return true;
}

void CMainFrame::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    // The export: what the canvas shows, as a drawing, a picture or data.
    QAction* exportAction = file->addAction(QStringLiteral("&Export..."));
    exportAction->setObjectName(QStringLiteral("fileExport"));
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportAction->setShortcutContext(Qt::WindowShortcut);
    exportAction->setStatusTip(QStringLiteral("Write the canvas as PDF, SVG, PNG or CSV"));
    connect(exportAction, &QAction::triggered, this, [this] { OnFileExport(); });
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    ApplyPrompt(exit, ID_APP_EXIT);
    connect(exit, &QAction::triggered, this, [this] { OnCommand(ID_APP_EXIT); });

    CreateEditMenu();

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("view"));
    QAction* toolbar = view->addAction(QStringLiteral("&Toolbar"));
    toolbar->setObjectName(QStringLiteral("viewToolbar"));
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    ApplyPrompt(toolbar, ID_VIEW_TOOLBAR);
    connect(toolbar, &QAction::triggered, this, [this] { OnCommand(ID_VIEW_TOOLBAR); });
    QAction* status = view->addAction(QStringLiteral("&Status Bar"));
    status->setObjectName(QStringLiteral("viewStatusBar"));
    status->setCheckable(true);
    status->setChecked(true);
    ApplyPrompt(status, ID_VIEW_STATUS_BAR);
    connect(status, &QAction::triggered, this, [this] { OnCommand(ID_VIEW_STATUS_BAR); });
    // The check marks follow the bars however they are shown or hidden.
    connect(view, &QMenu::aboutToShow, this, [this, toolbar, status] {
        toolbar->setChecked(m_wndToolBar && m_wndToolBar->isVisible());
        status->setChecked(m_wndStatusBar && m_wndStatusBar->isVisible());
    });
    CreatePreviewMenu(view);
    AddZoomActions(view, m_canvas);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("help"));
    QAction* about = help->addAction(QStringLiteral("&About quorv..."));
    about->setObjectName(QStringLiteral("helpAbout"));
    ApplyPrompt(about, ID_APP_ABOUT);
    connect(about, &QAction::triggered, this, [this] { OnCommand(ID_APP_ABOUT); });
}

void CMainFrame::CreateEditMenu() {
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("edit"));
    // The entries carry the keys: a disabled entry takes none, and there is
    // then nothing to undo or redo.
    for (const int id : {ID_EDIT_UNDO, ID_EDIT_REDO}) {
        const CommandRow& row = *FindCommand(id);
        QAction* action = edit->addAction(QString::fromLatin1(row.menuText));
        action->setObjectName(QString::fromLatin1(row.objectName));
        action->setShortcuts(KeySequences(row));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        (id == ID_EDIT_UNDO ? m_undoAction : m_redoAction) = action;
    }
    ApplyPrompt(m_undoAction, ID_EDIT_UNDO);
    ApplyPrompt(m_redoAction, ID_EDIT_REDO);
    m_canvas->View().Model().GetHistory().SetChangeListener([this] { UpdateEditMenu(); });
    UpdateEditMenu();
}

void CMainFrame::UpdateEditMenu() {
    if (!m_undoAction || !m_redoAction)
        return;
    const History& history = m_canvas->View().Model().GetHistory();
    const auto update = [](QAction* action, const char* text, const EditStep* step) {
        QString label = QString::fromLatin1(text);
        if (step)
            label += QLatin1Char(' ') + QString::fromStdString(step->Name());
        if (action->text() != label)
            action->setText(label);
        action->setEnabled(step != nullptr);
    };
    update(m_undoAction, "&Undo", history.NextUndo());
    update(m_redoAction, "&Redo", history.NextRedo());
}

void CMainFrame::CreatePreviewMenu(QMenu* view) {
    // The preview's scheme and levels and the comb belong to the canvas view;
    // the entries set them there, and the view repaints.
    QMenu* preview = view->addMenu(QStringLiteral("&Preview"));
    preview->setObjectName(QStringLiteral("viewPreview"));
    EditorSession& canvas = m_canvas->Session();

    auto* schemes = new QActionGroup(preview);
    struct Entry {
        std::string_view text;
        std::string_view name;
        int scheme;
    };
    std::vector<Entry> entries = {{"&None", "previewNone", kPreviewNone}};
    for (const PreviewEntry& e : PreviewEntries())
        entries.push_back({e.menuText, e.objectName, e.scheme});
    const auto latin1 = [](std::string_view text) {
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    };
    for (const Entry& s : entries) {
        QAction* action = preview->addAction(latin1(s.text));
        action->setObjectName(latin1(s.name));
        action->setCheckable(true);
        action->setChecked(s.scheme == canvas.sides.m_nPreviewScheme);
        schemes->addAction(action);
        const int scheme = s.scheme;
        connect(action, &QAction::triggered, this, [&canvas, scheme] {
            SetPreview(canvas.view, canvas.sides, scheme, canvas.sides.m_nPreviewLevels);
        });
    }
    // The family entry names the member Curve > Scheme Family... chose.
    QAction* familyEntry = preview->findChild<QAction*>(QStringLiteral("previewFamily"));
    const auto nameFamily = [familyEntry, &canvas] {
        if (familyEntry)
            familyEntry->setText(
                QStringLiteral("Scheme Famil&y Member: ") +
                QString::fromStdString(
                    MemberName(canvas.sides.m_previewFamily, canvas.sides.m_previewParameters)));
    };
    nameFamily();
    canvas.chooseFamily = [this, nameFamily](EditorSession& s) {
        const std::optional<FamilyChoice> chosen =
            AskSchemeFamily(*this, {s.sides.m_previewFamily, s.sides.m_previewParameters});
        if (!chosen)
            return;
        s.sides.m_previewFamily = chosen->family;
        s.sides.m_previewParameters = chosen->parameters;
        nameFamily();
        if (s.sides.m_nPreviewScheme == kPreviewFamily)
            SetPreview(s.view, s.sides, kPreviewFamily, s.sides.m_nPreviewLevels);
    };
    // One key steps through the schemes in menu order, None after the last.
    QAction* next = preview->addAction(QStringLiteral("Ne&xt Scheme"));
    next->setObjectName(QStringLiteral("previewNextScheme"));
    next->setShortcut(QKeySequence(Qt::Key_V));
    next->setShortcutContext(Qt::WindowShortcut);
    next->setProperty(kShortcutTextProperty, QStringLiteral("Preview: next scheme"));
    connect(next, &QAction::triggered, this, [schemes] {
        const QList<QAction*> all = schemes->actions();
        const qsizetype at = all.indexOf(schemes->checkedAction());
        all[(at + 1) % all.size()]->trigger();
    });

    // The levels have a menu of their own, so that their digits do not
    // clash with the schemes' as mnemonics; two keys step through them.
    preview->addSeparator();
    QMenu* levelMenu = preview->addMenu(QStringLiteral("Le&vels"));
    levelMenu->setObjectName(QStringLiteral("previewLevels"));
    const auto stepLevels = [this, &canvas](int delta) {
        const int n =
            std::clamp(canvas.sides.m_nPreviewLevels + delta, kMinPreviewLevels, kMaxPreviewLevels);
        if (n != canvas.sides.m_nPreviewLevels)
            m_previewLevelActions[n - kMinPreviewLevels]->trigger();
    };
    QAction* more = preview->addAction(QStringLiteral("&More Levels"));
    more->setObjectName(QStringLiteral("previewMoreLevels"));
    more->setShortcut(QKeySequence(Qt::Key_BracketRight));
    more->setShortcutContext(Qt::WindowShortcut);
    more->setProperty(kShortcutTextProperty, QStringLiteral("Preview: more levels"));
    connect(more, &QAction::triggered, this, [stepLevels] { stepLevels(1); });
    QAction* fewer = preview->addAction(QStringLiteral("Fe&wer Levels"));
    fewer->setObjectName(QStringLiteral("previewFewerLevels"));
    fewer->setShortcut(QKeySequence(Qt::Key_BracketLeft));
    fewer->setShortcutContext(Qt::WindowShortcut);
    fewer->setProperty(kShortcutTextProperty, QStringLiteral("Preview: fewer levels"));
    connect(fewer, &QAction::triggered, this, [stepLevels] { stepLevels(-1); });
    auto* levels = new QActionGroup(preview);
    for (int n = kMinPreviewLevels; n <= kMaxPreviewLevels; ++n) {
        QAction* action = levelMenu->addAction(n == 1 ? QStringLiteral("&1 level")
                                                      : QStringLiteral("&%1 levels").arg(n));
        action->setObjectName(QStringLiteral("previewLevels%1").arg(n));
        action->setCheckable(true);
        action->setChecked(n == canvas.sides.m_nPreviewLevels);
        levels->addAction(action);
        m_previewLevelActions.append(action);
        connect(action, &QAction::triggered, this, [this, &canvas, n] {
            SetPreview(canvas.view, canvas.sides, canvas.sides.m_nPreviewScheme, n);
            if (m_previewLevelsChanged)
                m_previewLevelsChanged(n);
        });
    }

    // The comb's rows: the switch, its scale and its density, with keys
    // that work anywhere in the window.
    for (const CommandRow& row : CommandTable()) {
        if (row.menu != CommandMenu::Preview)
            continue;
        if (row.menuBreak)
            preview->addSeparator();
        QAction* action = preview->addAction(QString::fromLatin1(row.menuText));
        action->setObjectName(QString::fromLatin1(row.objectName));
        action->setData(row.id);
        action->setShortcuts(KeySequences(row));
        action->setShortcutContext(Qt::WindowShortcut);
        const int id = row.id;
        if (row.checkable) {
            // Ticking the entry, by a click or by code, sets the state it shows.
            action->setCheckable(true);
            action->setChecked(row.checked(canvas));
            const auto checked = row.checked;
            connect(action, &QAction::toggled, this, [&canvas, id, checked](bool on) {
                if (on != checked(canvas))
                    RunCommand(canvas, id);
            });
        } else {
            connect(action, &QAction::triggered, this, [&canvas, id] { RunCommand(canvas, id); });
        }
    }

    // The message pane says what the preview shows after every paint.
    m_canvas->SetPaintedListener([this] { UpdateMessagePane(); });
    // What the canvas could not do for want of memory, in a box.
    m_canvas->SetShortOfMemoryListener([this](const std::string& what) { OnShortOfMemory(what); });
}

void CMainFrame::SetPreviewLevels(int levels) {
    if (levels < kMinPreviewLevels || levels > kMaxPreviewLevels)
        return;
    m_canvas->Session().sides.m_nPreviewLevels = levels;
    m_previewLevelActions[levels - kMinPreviewLevels]->setChecked(true);
}

void CMainFrame::UpdateMessagePane() {
    if (!m_messagePane)
        return;
    const QString text = QString::fromStdString(SideViewStatusText(m_canvas->Session().Scene()));
    if (m_messagePane->text() != text)
        m_messagePane->setText(text);
}

bool CMainFrame::CreateToolBar() {
    const QImage strip(QStringLiteral(":/quorv/toolbar.bmp"));
    int images = 0;
    for (const ToolbarEntry& e : Toolbar())
        images = std::max(images, e.image + 1);
    if (strip.width() != kButtonWidth * images || strip.height() != kButtonHeight)
        return false;

    m_wndToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_wndToolBar->setObjectName(QStringLiteral("toolbar"));
    m_wndToolBar->setIconSize(QSize(kButtonWidth, kButtonHeight));
    m_wndToolBar->setMovable(true);
    m_wndToolBar->setFloatable(true);
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_wndToolBar->setContentsMargins(0, 0, 0, 0);
    for (const ToolbarEntry& e : Toolbar()) {
        if (e.id == ID_SEPARATOR) {
            m_wndToolBar->addSeparator();
            continue;
        }
        QAction* action = m_wndToolBar->addAction(QIcon(ButtonImage(strip, e.image)), QString());
        action->setData(e.id);
        ApplyPrompt(action, e.id);
        const int id = e.id;
        // The menus' check marks follow what the button changed, for a
        // screen reader that reads them without opening the menu.
        connect(action, &QAction::triggered, this, [this, id] {
            OnCommand(id);
            SyncCommandChecks();
        });
    }
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    // Floating, it is kept on screen (see KeepToolBarOnScreen).
    m_wndToolBar->installEventFilter(this);
    return true;
}

bool CMainFrame::CreateStatusBar() {
    m_wndStatusBar = new QStatusBar(this);
    m_wndStatusBar->setObjectName(QStringLiteral("statusbar"));
    // A long message is cut short rather than widening the window.
    auto* ready = new ElidedLabel(QStringLiteral("Ready"), m_wndStatusBar);
    ready->setObjectName(QStringLiteral("messagePane"));
    m_wndStatusBar->addWidget(ready, 1);
    m_messagePane = ready;
    const char* names[3] = {"CAP", "NUM", "SCRL"};
    for (int i = 0; i < 3; ++i) {
        m_indicators[i] = new QLabel(m_wndStatusBar);
        m_indicators[i]->setObjectName(QString::fromLatin1(names[i]));
        m_indicators[i]->setFrameShape(QFrame::Panel);
        m_indicators[i]->setFrameShadow(QFrame::Sunken);
        m_indicators[i]->setAlignment(Qt::AlignCenter);
        // Room for the text whether it is shown or not, and no more: the
        // rest is the message pane's and the menus' prompts'.
        m_indicators[i]->setMinimumWidth(
            m_indicators[i]->fontMetrics().horizontalAdvance(QString::fromLatin1(names[i])) + 4);
        m_wndStatusBar->addPermanentWidget(m_indicators[i]);
    }
    // The zoom pane, before the key indicators (index 0 is the message pane).
    auto* zoom = new ZoomPane(m_canvas, m_wndStatusBar);
    m_wndStatusBar->insertPermanentWidget(1, zoom);
    m_canvas->SetViewMapListener([zoom] { zoom->Follow(); });
    setStatusBar(m_wndStatusBar);
    UpdateIndicators();
    qApp->installEventFilter(this);
    return true;
}

void CMainFrame::CreateAccelerators() {
    struct Key {
        QKeySequence keys;
        int id;
    };
    // Ctrl+O and Ctrl+S are not the document's open and save: it has nothing
    // to read or write, and a save through them would put an empty file over
    // a point file. They load and save the points (app/CommandKeys.cpp).
    // The keys of undo and redo are the Edit menu's.
    const Key keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
        {QKeySequence(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
    };
    for (const Key& k : keys) {
        auto* action = new QAction(this);
        action->setShortcut(k.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setData(k.id);
        const int id = k.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        addAction(action);
    }
}

bool CMainFrame::OnCommand(int id) {
    switch (id) {
    case ID_APP_EXIT:
        close();
        return true;
    case ID_VIEW_TOOLBAR:
        m_wndToolBar->setVisible(!m_wndToolBar->isVisible());
        return true;
    case ID_VIEW_STATUS_BAR:
        m_wndStatusBar->setVisible(!m_wndStatusBar->isVisible());
        return true;
    case ID_FILE_PRINT:
        OnFilePrint();
        return true;
    case ID_NEXT_PANE:
    case ID_PREV_PANE:
        OnNextPane();
        return true;
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE:
        // No handler: the keys are taken and nothing happens.
        return false;
    default:
        break;
    }
    // The active view first, as a frame routes commands; then the application.
    try {
        if (m_pActiveView && RunCommand(m_canvas->Session(), id))
            return true;
        return m_appCommand && m_appCommand(id);
    } catch (const std::bad_alloc&) {
        // A command that ran short of memory may have changed the polygon
        // without its step: the history goes (and with it what it held);
        // the polygon and the log stay as they are.
        CQuorvView& view = m_canvas->View();
        view.Model().Edits().Forget();
        m_canvas->Retained().Invalidate();
        m_canvas->update();
        QString name;
        for (const QAction* action : findChildren<QAction*>())
            if (action->data().toInt() == id && !action->text().isEmpty()) {
                name = action->text().remove(QLatin1Char('&')).remove(QStringLiteral("..."));
                break;
            }
        OnShortOfMemory((name.isEmpty() ? std::string("carry out the command")
                                        : "carry out \"" + name.toStdString() + "\"") +
                        "; the undo history is cleared");
        return true;
    }
}

void CMainFrame::OnShortOfMemory(const std::string& what) {
    // The canvas turns the side views off when it cannot draw them; the menu
    // follows.
    const SideViewState& sides = m_canvas->Session().sides;
    if (sides.m_nPreviewScheme == kPreviewNone)
        if (auto* none = findChild<QAction*>(QStringLiteral("previewNone")))
            none->setChecked(true);
    if (!sides.m_bShowComb)
        if (auto* comb = findChild<QAction*>(QStringLiteral("previewComb")))
            comb->setChecked(false);
    try {
        m_host.MessageBox("Not enough memory to " + what + ".", MessageIcon::Error);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "quorv: not enough memory to %s\n", what.c_str());
    }
}

void CMainFrame::SetActiveView(CQuorvView* view) {
    m_pActiveView = view;
}

void CMainFrame::OnLogActivated() {
    // The log pane becomes the active view, and at once hands activation back
    // to the canvas.
    m_pActiveView = nullptr;
    m_log.OnActivateView(true, *this);
}

void CMainFrame::OnNextPane() {
    // Two panes: the next one and the previous one are the same.
    if (m_logDisplay->hasFocus())
        m_canvas->setFocus(Qt::OtherFocusReason);
    else
        m_logDisplay->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::OnUpdateViews() {
    // A refresh paints the canvas whole, not from its kept frame.
    m_canvas->Retained().Invalidate();
    m_host.RedrawWindow();
}

// An export reads the canvas's view and writes files; the points, the log,
// the title and the modified state stay as they are.
void CMainFrame::OnFileExport() {
    if (!m_canvas)
        return;
    const std::optional<ExportChoice> choice = AskExportChoice(*this);
    if (!choice)
        return;
    // A PNG at one pixel per unit is drawn in a windowless context of its
    // own: the canvas's is released first, and Qt binds it again at the
    // next paint.
    m_canvas->doneCurrent();
    const ExportResult exported =
        ExportView(m_canvas->Session().Scene(), choice->path, choice->options);
    if (!exported.outcome.ok)
        m_host.MessageBox(exported.outcome.reason, MessageIcon::Error);
}

void CMainFrame::OnFilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(m_doc.GetTitle()));
    QPrintDialog dialog(&printer, this);
    MakeOwnedDialog(dialog, *this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintCanvas(printer);
}

bool CMainFrame::PrintCanvas(QPrinter& printer) {
    // Printing to a PDF file gives the PDF export's file itself, one point
    // per canvas unit.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        m_canvas->doneCurrent();
        return ExportView(m_canvas->Session().Scene(), printer.outputFileName().toStdString())
            .outcome.ok;
    }
    // A printer of the system's is given the same drawing through QPainter,
    // fitted to the page: Qt's print system carries its paths, not a
    // picture of the screen.
    return PrintView(printer, m_canvas->Session().Scene());
}

void CMainFrame::UpdateCaption() {
    // Qt reads "[*]" in a window title as the modified-marker placeholder and
    // drops it; doubled, it shows as written.
    QString title = QString::fromStdString(m_doc.GetTitle());
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(title + QStringLiteral(" - ") + QString::fromLatin1(kWindowTitle));
}

void CMainFrame::ShowPlaced(const QRect& outer) {
    // A window manager that changes its frame moves or resizes the window
    // and sets the new margins in separate steps; the geometry is looked at
    // once they have settled, so that a move it made is not taken for one
    // of the user's.
    m_settle.setSingleShot(true);
    m_settle.setInterval(50);
    connect(&m_settle, &QTimer::timeout, this, [this] { KeepOuterGeometry(); });
    // The native window exists from here on, so the window manager can be
    // asked about its frame before the window is mapped.
    winId();
    QWindow* window = windowHandle();
    // Its expose events tell when the window is on screen.
    window->installEventFilter(this);
    m_frameWatcher = std::make_unique<FrameExtentsWatcher>(
        *window, *this, [this] { m_settle.start(); },
        [this] {
            // The toolkit publishes new size hints whenever the window's
            // minimum size changes (a new text in the status bar), and on a
            // scaled screen they carry its steps: a window manager that read
            // them before the watcher took the steps out fits the window to
            // them (1075 device pixels high becomes 1074), and its report of
            // that comes after this one. The kept rectangle is asked for
            // again, so that the fit is not taken for a resize of the user's.
            if (!m_outer || (windowState() &
                             (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
                return;
            RequestDevice(m_outer->marginsRemoved(m_margins));
        },
        [this](QSize size, unsigned sequence) { OnConfigured(size, sequence); });
    // The outer rectangle is kept in device pixels, as the window manager
    // gives its margins: on a scaled screen the frame then covers exactly
    // `outer` times the scale.
    m_outer = ToDevice(outer);
    m_margins = RequestFrameExtents(*window, 200).value_or(QMargins());
    const QRect client = m_outer->marginsRemoved(m_margins);
    // The toolkit's rectangle first, which showing applies (rounded to
    // logical pixels); then the exact one.
    setGeometry(ToLogical(client));
    show();
    RequestDevice(client);
}

qreal CMainFrame::DeviceRatio() const {
    const QWindow* window = windowHandle();
    return window ? window->devicePixelRatio() : devicePixelRatioF();
}

QRect CMainFrame::ToDevice(const QRect& logical) const {
    const qreal r = DeviceRatio();
    return {qRound(logical.x() * r), qRound(logical.y() * r), qRound(logical.width() * r),
            qRound(logical.height() * r)};
}

QRect CMainFrame::ToLogical(const QRect& device) const {
    const qreal r = DeviceRatio();
    return {qRound(device.x() / r), qRound(device.y() / r), qRound(device.width() / r),
            qRound(device.height() / r)};
}

QRect CMainFrame::DeviceGeometry() const {
    if (const QWindow* window = windowHandle())
        if (std::optional<QRect> native = NativeGeometry(*window))
            return *native;
    return ToDevice(geometry());
}

void CMainFrame::RequestDevice(const QRect& device, bool again) {
    m_requested = device;
    m_requestRepeats = again ? m_requestRepeats + 1 : 0;
    QWindow* window = windowHandle();
    // The toolkit sets its size hints again now and then.
    if (window)
        ClearResizeIncrement(*window);
    m_requestSequence = window ? SetNativeGeometry(*window, device) : std::nullopt;
    // Off X11 there is no sequence to tell an answer by: every report is one.
    m_requestAnswered = !m_requestSequence;
    if (!m_requestSequence)
        setGeometry(ToLogical(device));
}

void CMainFrame::OnConfigured(QSize size, unsigned sequence) {
    m_reportedSize = size;
    // A report generated before the X server had the request was on its way
    // already (the window manager's answer to an earlier request, or to the
    // toolkit's); one generated after it may be the answer.
    if (m_requestSequence && SequenceReached(sequence, *m_requestSequence))
        m_requestAnswered = true;
    m_settle.start();
}

void CMainFrame::RunWhenShown(std::function<void()> job) {
    m_whenShown = std::move(job);
    if (windowHandle() && windowHandle()->isExposed())
        RunShownJob();
}

void CMainFrame::RunShownJob() {
    QTimer::singleShot(0, this, [this] {
        if (std::function<void()> job = std::exchange(m_whenShown, {}))
            job();
    });
}

QMargins CMainFrame::CurrentFrameMargins() const {
    if (const QWindow* window = windowHandle())
        if (std::optional<QMargins> extents = FrameExtents(*window))
            return *extents;
    // A window manager that does not publish its margins: what the toolkit
    // found by walking up to the frame window.
    const QRect frame = ToDevice(frameGeometry());
    const QRect client = ToDevice(geometry());
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

void CMainFrame::KeepOuterGeometry() {
    if (!m_outer || !isVisible())
        return;
    const QRect device = DeviceGeometry();
    // The X server may be ahead of the events handled so far: a size whose
    // ConfigureNotify has not come yet is judged when it comes, after the
    // notices before it (the toolkit's new size hints among them, see
    // ShowPlaced), which may say that it is not the user's.
    if (m_reportedSize.isValid() && device.size() != m_reportedSize)
        return;
    const QMargins margins = CurrentFrameMargins();
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // The window manager's placement; the kept rectangle is the one to
        // come back to.
        m_margins = margins;
        m_requested.reset();
        return;
    }
    if (margins != m_margins) {
        // Same outer rectangle, new margins: the client area gives way.
        m_margins = margins;
        RequestDevice(m_outer->marginsRemoved(margins));
        return;
    }
    if (m_requested && device != *m_requested) {
        // Until the window manager has answered the request, reports are
        // older than it; its answer comes as a ConfigureNotify.
        if (!m_requestAnswered)
            return;
        // A report after the request that is not what was asked for may
        // still be older work of the window manager's (it handles its events
        // in order, and the answer comes after them), or a fit to the
        // toolkit's steps: the request goes again. A window manager that
        // keeps placing the window otherwise has had its say after a few
        // answers.
        constexpr int kRepeats = 8;
        if (m_requestRepeats < kRepeats) {
            RequestDevice(*m_requested, true);
            return;
        }
    }
    m_requested.reset();
    // The user's moves and resizes become the rectangle to keep.
    m_outer = device.marginsAdded(m_margins);
}

bool CMainFrame::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // The asked-for geometry has arrived: later reports are moves and
        // resizes of the user's (or the window manager's).
        if (m_requested && DeviceGeometry() == *m_requested)
            m_requested.reset();
        m_settle.start();
        break;
    case QEvent::Show:
    case QEvent::WindowActivate:
        m_settle.start();
        break;
    default:
        break;
    }
    return handled;
}

namespace {

// The first local file a drag carries, or an empty string.
QString FirstDroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
    return {};
}

} // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (!FirstDroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event) {
    if (!FirstDroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QString path = FirstDroppedFile(event->mimeData());
    if (path.isEmpty() || !m_onFileDrop)
        return;
    event->acceptProposedAction();
    // The drop is finished before the loader's boxes open: the program the
    // file came from is not kept waiting.
    QTimer::singleShot(0, this, [this, path] {
        if (m_onFileDrop)
            m_onFileDrop(path);
    });
}

void CMainFrame::KeepToolBarOnScreen() {
    if (!m_wndToolBar->isFloating() || !m_wndToolBar->isVisible())
        return;
    const QScreen* screen = m_wndToolBar->screen();
    if (!screen)
        return;
    // All of it, its last button included, on the screen it was dropped on.
    const QRect area = screen->availableGeometry();
    const QRect bar = m_wndToolBar->frameGeometry();
    const int x =
        std::clamp(bar.left(), area.left(), std::max(area.left(), area.right() - bar.width() + 1));
    const int y =
        std::clamp(bar.top(), area.top(), std::max(area.top(), area.bottom() - bar.height() + 1));
    if (QPoint(x, y) != bar.topLeft())
        m_wndToolBar->move(x, y);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_wndToolBar) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            // After the toolbar has finished its own handling of the drag.
            QTimer::singleShot(0, this, [this] { KeepToolBarOnScreen(); });
            break;
        default:
            break;
        }
        return QMainWindow::eventFilter(watched, event);
    }
    if (watched == windowHandle()) {
        if (event->type() == QEvent::Expose && windowHandle()->isExposed()) {
            m_settle.start();
            if (m_whenShown)
                RunShownJob();
        }
        return QMainWindow::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::WindowActivate:
        UpdateIndicators();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::UpdateIndicators() {
    const KeyLocks locks = QueryKeyLocks();
    const bool on[3] = {locks.caps, locks.num, locks.scroll};
    const char* names[3] = {"CAP", "NUM", "SCRL"};
    for (int i = 0; i < 3; ++i)
        if (m_indicators[i])
            m_indicators[i]->setText(on[i] ? QString::fromLatin1(names[i]) : QString());
}
