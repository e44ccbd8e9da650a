// SPDX-License-Identifier: MIT
// The status bar's cursor pane: where the mouse is on the canvas, in the
// units the point files store.
#pragma once

#include <QString>
#include <optional>

#include "editor/WinTypes.h"

class CQuorvView;

// The canvas point under a client position of the view's widget. At the
// view's one scale the canvas coordinates are its client pixels; any mapping
// between them (a zoom or a pan) goes here and nowhere else.
CPoint ClientToCanvas(const CQuorvView& view, CPoint client);

// "x 250, y 200"; empty when the mouse is not over the canvas.
QString CursorPaneText(std::optional<CPoint> canvas);

class QLabel;

// Has assistive technology read the cursor pane's text as its value (its
// name stays what it is called), and tell it when the text changes.
void ExposeCursorPaneValue(QLabel& pane);
// Sets the pane's text and tells assistive technology of the new value.
void SetCursorPaneText(QLabel& pane, const QString& text);
