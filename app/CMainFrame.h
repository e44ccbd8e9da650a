// The main window: menu, toolbar, status bar and a splitter with the log
// pane above the canvas. It routes every command to its handler: the
// framework's own to the frame or the application, the canvas's to the
// active view.
#pragma once

#include <QMainWindow>
#include <functional>
#include <span>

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
    // The print command: the print dialog, then the canvas on the page.
    void OnFilePrint();
    // Draws the canvas image onto the printer's first page, scaled to fit.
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

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // No context menu over the bars: the View menu shows and hides them.
    QMenu* createPopupMenu() override { return nullptr; }

  private:
    bool OnCreateClient();
    bool CreateToolBar();
    bool CreateStatusBar();
    void CreateMenus();
    void CreatePreviewMenu(QMenu* view);
    void UpdateMessagePane();
    void CreateAccelerators();
    void OnLogActivated();
    void OnNextPane();
    void UpdateIndicators();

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
    QList<QAction*> m_previewLevelActions;
    std::function<void(int)> m_previewLevelsChanged;
};
