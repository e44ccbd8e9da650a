// SPDX-License-Identifier: MIT
// Ids of the framework commands the shell handles, and the texts the
// toolbar, menus and status bar show. Undo and redo are the canvas view's
// commands (app/commands/CommandIds.h).
#pragma once

enum AppCommandId : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_SEPARATOR = 0,
};

inline constexpr const char* kWindowTitle = "quorv";
// The reverse-DNS application id (QUORV_APP_ID, passed in by the build): the
// desktop entry's name, the window class and the icon's name.
inline constexpr const char* kAppId = QUORV_APP_ID;
// QUORV_VERSION and QUORV_RELEASE (the release date, 2005.01.23) come from
// the project's version and date in the build.
inline constexpr const char* kVersion = QUORV_VERSION;
inline constexpr const char* kVersionText =
    "quorv Version " QUORV_VERSION " release " QUORV_RELEASE;
inline constexpr const char* kSettingsOrganization = "Local AppWizard-Generated Applications";
inline constexpr const char* kSettingsApplication = "quorv";
inline constexpr int kLogPaneHeight = 75;
inline constexpr int kRecentFileCount = 4;
