// SPDX-License-Identifier: MIT
// The main window: menu, toolbar, status bar and a splitter with the log
// pane above the canvas. It routes every command to its handler: the
// framework's own to the frame or the application, the canvas's to the
// active view.
#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "editor/LogView.h"
#include "platform/QtViewHost.h"

class CanvasWidget;
class CQuorvDoc;
class CQuorvView;
class QLabel;
class QMenu;
class QPrinter;
class QSplitter;
class QStatusBar;
class QToolBar;
class QtLogDisplay;
class FrameExtentsWatcher;

// One toolbar entry: a command id, or ID_SEPARATOR (0) between groups.
struct ToolbarEntry {
    int id;
    int image; // index into the strip, -1 for a separator
};

// The toolbar's 25 entries, left to right.
std::span<const ToolbarEntry> ToolbarLayout();

class CMainFrame : public QMainWindow, public ActiveViewSink {
  public:
    // appCommand handles the application's commands (about, new document)
    // and says whether it took the id.
    CMainFrame(CQuorvDoc& doc, std::function<bool(int)> appCommand);
    ~CMainFrame() override;

    // Builds the client area, then the bars; 0, or -1 when a bar fails.
    int OnCreate();

    // Sends a command id the way the toolbar, menus and keys do; false when
    // nobody handles it.
    bool OnCommand(int id);

    void SetActiveView(CQuorvView* view) override;
    CQuorvView* GetActiveView() const { return m_pActiveView; }

    // The framework's new-document refresh: the views are redrawn.
    void OnUpdateViews();
    // File > Export...: the export dialog, then the files; a failure's
    // reason in a message box.
    void OnFileExport();
    // The print command: the print dialog, then the canvas on the page.
    void OnFilePrint();
    // Printing to a PDF file writes the PDF export there; a system printer
    // gets the same vector drawing on its first page, fitted to it
    // (PrintView).
    bool PrintCanvas(QPrinter& printer);

    CanvasWidget* Canvas() const { return m_canvas; }
    QtLogDisplay* LogDisplayWidget() const { return m_logDisplay; }
    CLogView& LogView() { return m_log; }
    QtViewHost& Host() { return m_host; }
    QSplitter* Splitter() const { return m_wndSplitter; }
    QToolBar* ToolBar() const { return m_wndToolBar; }

    // Caption: the document's title, a spaced hyphen and the window title.
    void UpdateCaption();

    // The preview's number of levels, as the settings keep it: checks its
    // menu entry and sets it on the canvas without a repaint. The listener
    // hears every later choice of the user.
    void SetPreviewLevels(int levels);
    void SetPreviewLevelsListener(std::function<void(int)> listener) {
        m_previewLevelsChanged = std::move(listener);
    }

    // Shows the window with its outer frame, the window manager's
    // decoration included, covering `outer`; the frame's margins are asked
    // for before the window is mapped where the window manager answers, and
    // corrected whenever they become known or change.
    void ShowPlaced(const QRect& outer);
    // Receives the file dropped onto the window (the first local one).
    void SetFileDropHandler(std::function<void(const QString&)> handler) {
        m_onFileDrop = std::move(handler);
    }

    // Runs `job` from the event loop once the window is on screen, so that
    // any box it shows has a mapped owner to stay above.
    void RunWhenShown(std::function<void()> job);

  protected:
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // No context menu over the bars: the View menu shows and hides them.
    QMenu* createPopupMenu() override { return nullptr; }

  private:
    bool OnCreateClient();
    bool CreateToolBar();
    bool CreateStatusBar();
    void CreateMenus();
    void CreatePreviewMenu(QMenu* view);
    void CreateEditMenu();
    // The Edit menu's entries name the steps to undo and redo, and are
    // enabled only when there is one.
    void UpdateEditMenu();
    void UpdateMessagePane();
    // A box saying what could not be done for want of memory.
    void OnShortOfMemory(const std::string& what);
    void CreateAccelerators();
    // The toolbar's commands by keyboard and for assistive technology: their
    // menu entries and keys, the shortcut list, the buttons' accessible
    // names, and the cursor pane (app/CMainFrameKeys.cpp).
    void CreateKeyboardAccess();
    void SyncCommandChecks();
    void ShowShortcuts();
    void OnLogActivated();
    void OnNextPane();
    void UpdateIndicators();
    // The frame's margins, the window's rectangles and the outer rectangle
    // it keeps are in device pixels.
    QMargins CurrentFrameMargins() const;
    qreal DeviceRatio() const;
    QRect ToDevice(const QRect& logical) const;
    QRect ToLogical(const QRect& device) const;
    QRect DeviceGeometry() const;
    // Asks for the client rectangle `device` and waits for it (m_requested);
    // `again` when it is the same request sent once more.
    void RequestDevice(const QRect& device, bool again = false);
    // A ConfigureNotify of the window's, as FrameExtentsWatcher reports it.
    void OnConfigured(QSize size, unsigned sequence);
    void KeepOuterGeometry();
    void RunShownJob();
    // Moves a floating toolbar fully onto its screen's available area.
    void KeepToolBarOnScreen();

    CQuorvDoc& m_doc;
    std::function<bool(int)> m_appCommand;
    QtViewHost m_host;
    CLogView m_log;

    QSplitter* m_wndSplitter = nullptr;
    QStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;

    QtLogDisplay* m_logDisplay = nullptr;
    CanvasWidget* m_canvas = nullptr;
    CQuorvView* m_pActiveView = nullptr;
    QLabel* m_indicators[3] = {};

    QLabel* m_messagePane = nullptr;
    QLabel* m_cursorPane = nullptr;
    QList<QAction*> m_commandChecks; // the toggles' menu entries, by command id in data()
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QList<QAction*> m_previewLevelActions;
    std::function<void(int)> m_previewLevelsChanged;
    // The outer rectangle the window keeps while the frame margins change,
    // the margins it was placed with, and a client geometry asked for and not
    // yet reported back: the sequence number of the request for it, whether
    // the window manager has answered (a ConfigureNotify generated after the
    // request), and how often it has been sent again after an answer that
    // was not it.
    std::optional<QRect> m_outer;
    QMargins m_margins;
    std::optional<QRect> m_requested;
    std::optional<unsigned> m_requestSequence;
    bool m_requestAnswered = false;
    int m_requestRepeats = 0;
    // The size the last ConfigureNotify reported, in device pixels.
    QSize m_reportedSize;
    std::unique_ptr<FrameExtentsWatcher> m_frameWatcher;
    QTimer m_settle;
    std::function<void()> m_whenShown;
    std::function<void(const QString&)> m_onFileDrop;
};
