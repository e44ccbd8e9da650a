// SPDX-License-Identifier: MIT
// State of the keyboard's lock keys, for the status bar's indicators.
#pragma once

struct KeyLocks {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// The lock state of the display's keyboard; all off where it cannot be read.
KeyLocks QueryKeyLocks();
