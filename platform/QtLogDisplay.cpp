// The log pane's text box.
#include "platform/QtLogDisplay.h"

#include <QKeyEvent>
#include <QScrollBar>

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
}

void QtLogDisplay::ShowText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(shown);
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
