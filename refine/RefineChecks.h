// SPDX-License-Identifier: MIT
// What the refinement steps share: the tests a forward step makes before it
// changes anything (also used by the "Butterfly" command, which repaints
// after a refusal) and the text of the log entries.
#pragma once

#include <string>

class Workspace;

enum class RefineRefusal {
    None,      // the step goes ahead
    Capacity,  // the input or the result would not fit in the point arrays
    NotClosed, // "Butterfly" needs a closed polygon
};

// Why Refine(scheme) would refuse the current polygon, or None.
RefineRefusal CheckRefine(const Workspace& ws, int scheme);

// Text of the refusal's message box; empty for None.
const char* RefusalMessage(RefineRefusal refusal);

// A log entry: the scheme's first line, the new count, and whether the
// polygon was closed when the step began (no line break after the last line).
std::string RefineLogEntry(const char* firstLine, int count, bool closed);
