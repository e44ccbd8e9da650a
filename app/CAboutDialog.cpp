// SPDX-License-Identifier: MIT
// The about box, laid out by its dialog template: icon at the left, two
// texts beside it, OK at the top right, in dialog units of the dialog's font.
#include "app/CAboutDialog.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/AppIds.h"
#include "platform/OwnedDialog.h"

namespace {

// The template's dialog units in pixels of the dialog's font: across, a
// quarter of the font's average character width; down, an eighth of its
// height; each product rounded to the nearest pixel, as MulDiv does.
class DialogUnits {
  public:
    explicit DialogUnits(const QFontMetrics& metrics)
        : m_baseX(metrics.averageCharWidth()), m_baseY(metrics.height()) {}
    QRect Rect(int x, int y, int width, int height) const {
        return {X(x), Y(y), X(width), Y(height)};
    }
    int X(int units) const { return MulDiv(units, m_baseX, 4); }
    int Y(int units) const { return MulDiv(units, m_baseY, 8); }

  private:
    static int MulDiv(int a, int b, int c) { return (a * b + c / 2) / c; }
    int m_baseX;
    int m_baseY;
};

// The template's font size, in points, in the system's sans-serif family.
constexpr double kFontPoints = 8.0;

// The template: 235 x 70 units; the controls' positions and sizes.
constexpr int kWidth = 235, kHeight = 70;

} // namespace

CAboutDialog::CAboutDialog(QWidget& owner) : QDialog(&owner) {
    // A dialog's frame: a caption with the system menu and a close button,
    // nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    MakeOwnedDialog(*this, owner);
    setWindowTitle(QStringLiteral("About quorv"));
    QFont font = QApplication::font();
    font.setPointSizeF(kFontPoints);
    setFont(font);
    const DialogUnits du(fontMetrics());

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignCenter);
    icon->setGeometry(du.Rect(11, 17, 20, 20));

    // OK where the template has it; the texts keep a gap of kGap units from
    // it, so that no line runs into the button.
    const QRect okBox = du.Rect(178, 7, 50, 14);
    constexpr int kGap = 3;

    auto* version = new QLabel(QString::fromLatin1(kVersionText), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setTextFormat(Qt::PlainText);
    // The template's box, widened towards the button when the font needs
    // it; where the line is wider still, it goes under the button, as wide
    // as the margin allows.
    QRect versionBox = du.Rect(40, 10, 131, 8);
    const int beforeOk = okBox.left() - du.X(kGap) - versionBox.left();
    const int needed = version->sizeHint().width();
    if (needed <= beforeOk)
        versionBox.setWidth(std::max(versionBox.width(), needed));
    else
        versionBox = QRect(versionBox.left(), okBox.bottom() + 1 + du.Y(kGap),
                           du.X(kWidth - 7) - versionBox.left(), versionBox.height());
    version->setGeometry(versionBox);

    auto* text = new QLabel(QStringLiteral("An editor for refinement curves in the plane: place\n"
                                           "control points, refine with sp3, sp4 or Butterfly\n"
                                           "and step back with the reverse schemes."),
                            this);
    text->setObjectName(QStringLiteral("aboutText"));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The text block starts below the button and the version line, a gap
    // apart, and may use the width below the button and the height down to
    // the template's margins (7 units): its lines are longer than the
    // template's block is wide. A wider font wraps them there rather than
    // growing the box.
    text->setWordWrap(true);
    const int textTop = std::max(okBox.bottom(), versionBox.bottom()) + 1 + du.Y(kGap);
    text->setGeometry(
        QRect(QPoint(du.X(40), textTop), QPoint(du.X(kWidth - 7) - 1, du.Y(kHeight - 7) - 1)));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("aboutOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setGeometry(okBox);

    // The client area is the template's size.
    setFixedSize(du.X(kWidth), du.Y(kHeight));
}
