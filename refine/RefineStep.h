// SPDX-License-Identifier: MIT
// The refinement steps as the toolbar runs them on a canvas view: a scheme
// of the table forward or in reverse on the current polygon, with the
// backup, the repaint, the message box of a refusal and the log entry, which
// goes to the log handed in (null: none).
#pragma once

class CLogView;
class CQuorvView;

// One forward step of `scheme`; a refused step shows its box and changes
// nothing.
void Refine(CQuorvView& view, CLogView* log, int scheme);
// One reverse step of `scheme`.
void Unrefine(CQuorvView& view, CLogView* log, int scheme);
// A press of the scheme's forward or reverse button: a scheme that keeps no
// point in place has its flags cleared first, as one step with the
// refinement, even when the refinement is then refused.
void RunSchemeStep(CQuorvView& view, CLogView* log, int scheme, bool reverse);
