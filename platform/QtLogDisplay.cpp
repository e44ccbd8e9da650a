// SPDX-License-Identifier: MIT
// The log pane's text box.
#include "platform/QtLogDisplay.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

QtLogDisplay::QtLogDisplay(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines scroll sideways with the caret, without a bar of their own.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::Box);
    // Tab stops every eight character widths, as an edit control has them.
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
    // The pane is 75 pixels high; the text box must not insist on more.
    setMinimumHeight(1);
    // Only the log changes the text; nothing is ever undone, so no undo
    // history grows with it.
    document()->setUndoRedoEnabled(false);
}

namespace {
QString Shown(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}
} // namespace

void QtLogDisplay::ShowText(const std::string& text) {
    setPlainText(Shown(text));
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void QtLogDisplay::InsertAtTop(const std::string& entry) {
    // An insertion at the start: the document and its layout touch only the
    // new lines, however many lie below them. The caret stays where it was
    // in the text (a selection keeps its words).
    QTextCursor top(document());
    top.movePosition(QTextCursor::Start);
    top.insertText(Shown(entry));
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

bool QtLogDisplay::event(QEvent* event) {
    // A read-only text box lets the window's shortcuts take every key; the
    // copy keys stay here, so that they copy the selected text.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void QtLogDisplay::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    if (m_onActivate)
        m_onActivate();
}

void QtLogDisplay::mousePressEvent(QMouseEvent* event) {
    QPlainTextEdit::mousePressEvent(event);
    if (m_onActivate)
        m_onActivate();
}
