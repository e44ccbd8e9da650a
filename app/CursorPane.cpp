// SPDX-License-Identifier: MIT
// The cursor pane's text.
#include "app/CursorPane.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

#include "editor/CQuorvView.h"

namespace {

// Turns a client position into canvas coordinates and pane text, and lets a QLabel give that text
// as its accessible value. ExposeCursorPaneValue marks the label with a dynamic property, by which
// the accessibility factory recognises it; SetCursorPaneText then announces each change of the
// text.
const char* const kCursorPaneProperty = "quorvCursorPane";

// A label read as static text whose value is its text.
class CursorPaneAccessible : public QAccessibleWidget {
  public:
    explicit CursorPaneAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* CursorPaneFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QLabel") && object &&
        object->property(kCursorPaneProperty).toBool())
        return new CursorPaneAccessible(static_cast<QLabel*>(object));
    // Null leaves the object to Qt's other factories, so unmarked labels keep their usual
    // interface.
    return nullptr;
}

} // namespace

void ExposeCursorPaneValue(QLabel& pane) {
    // The static's initializer runs once, so exposing a second pane does not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(&CursorPaneFactory);
        return true;
    }();
    (void)installed;
    pane.setProperty(kCursorPaneProperty, true);
}

void SetCursorPaneText(QLabel& pane, const QString& text) {
    if (pane.text() == text)
        return;
    pane.setText(text);
    // Sent after setText, because the accessible value is read from the label itself.
    QAccessibleValueChangeEvent changed(&pane, text);
    QAccessible::updateAccessibility(&changed);
}

CPoint ClientToCanvas(const CQuorvView& view, CPoint client) {
    // The whole canvas coordinates a click there would give a point.
    const CurvePoint c = view.ClientToCanvasPoint(client);
    return CPoint{TruncToInt(c.x), TruncToInt(c.y)};
}

QString CursorPaneText(std::optional<CPoint> canvas) {
    if (!canvas)
        return {};
    return QStringLiteral("x %1, y %2").arg(canvas->x).arg(canvas->y);
}
