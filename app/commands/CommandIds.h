// SPDX-License-Identifier: MIT
// The ids of the commands of the command table: the fifteen of the
// toolbar with undo and redo, as the toolbar sends them, and those of the
// side views and the zoom.
#pragma once

enum CommandId : int {
    ID_POINTS_SAVE = 32773,
    ID_POINTS_LOAD = 32774,
    ID_POINTS_CLEAR = 32775,
    ID_SCHEME_BUTTERFLY = 32776,
    ID_TOGGLE_MARKERS = 32779,
    ID_TOGGLE_RIGHT_MODE = 32780,
    ID_POINTS_REMOVE_LAST = 32781,
    ID_TOGGLE_GRID = 32782,
    ID_TOGGLE_PREVIOUS = 32783,
    ID_SCHEME_SP3_REVERSE = 32784,
    ID_SCHEME_SP3 = 32788,
    ID_SCHEME_SP4 = 32789,
    ID_SCHEME_SP4_REVERSE = 32791,
    ID_SCHEME_BUTTERFLY_REVERSE = 32793,
    ID_TOGGLE_LEFT_MODE = 32796,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
};

enum TableCommandId : int {
    ID_PREVIEW_COMB = 32800,
    ID_COMB_FIT = 32801,
    ID_COMB_LONGER = 32802,
    ID_COMB_SHORTER = 32803,
    ID_COMB_DENSER = 32804,
    ID_COMB_SPARSER = 32805,
    ID_ZOOM_IN = 32810,
    ID_ZOOM_OUT = 32811,
    ID_ZOOM_ACTUAL_SIZE = 32812,
    ID_ZOOM_TO_FIT = 32813,
    ID_SCHEME_FAMILY = 32820,
    ID_SCHEME_FAMILY_STEP = 32821,
    ID_SCHEME_FAMILY_REVERSE = 32822,
    // The framework's About, which the window runs itself (app/AppIds.h).
    ID_ABOUT_ROW = 57664,
};
