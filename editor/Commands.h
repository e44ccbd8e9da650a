// SPDX-License-Identifier: MIT
// The ids of the canvas commands, as the toolbar sends them: the fifteen of
// the toolbar, and undo and redo.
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
