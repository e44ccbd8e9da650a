// SPDX-License-Identifier: MIT
// The about box laid out by its template: 235 x 70 dialog units and the
// controls' rectangles, converted with the metrics of the template's 8-point
// font; its texts fit in that size; a dialog's frame, with nothing to
// minimise or maximise.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/AppIds.h"
#include "app/CAboutDialog.h"
#include "tests/support/WindowTestSettings.h"

class AboutBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void laidOutByItsTemplate() {
        QWidget owner;
        CAboutDialog about(owner);
        QCOMPARE(about.font().pointSizeF(), 8.0);
        const QFontMetrics metrics(about.font());
        const int baseX = metrics.averageCharWidth(), baseY = metrics.height();
        const auto x = [&](int u) { return (u * baseX + 2) / 4; };
        const auto y = [&](int u) { return (u * baseY + 4) / 8; };
        const auto rect = [&](int l, int t, int w, int h) { return QRect(x(l), y(t), x(w), y(h)); };

        auto* icon = about.findChild<QLabel*>(QStringLiteral("aboutIcon"));
        auto* version = about.findChild<QLabel*>(QStringLiteral("aboutVersion"));
        auto* text = about.findChild<QLabel*>(QStringLiteral("aboutText"));
        auto* ok = about.findChild<QPushButton*>(QStringLiteral("aboutOk"));
        QVERIFY(icon && version && text && ok);
        QCOMPARE(icon->geometry(), rect(11, 17, 20, 20));
        QCOMPARE(ok->geometry(), rect(178, 7, 50, 14));
        // The version line is as high as the template's box and starts where
        // it does; wider than the room left of the button, it goes under the
        // button. The texts and the button keep apart by a gap (3 units).
        const QRect okGap = ok->geometry().adjusted(-x(3), -y(3), x(3), y(3));
        QCOMPARE(version->geometry().height(), y(8));
        QCOMPARE(version->geometry().left(), x(40));
        if (version->geometry().top() == y(10))
            QVERIFY(version->geometry().width() >= x(131));
        else
            QVERIFY(version->geometry().top() >= okGap.bottom());
        QVERIFY2(!version->geometry().intersects(okGap), "the version line runs into OK");
        QVERIFY2(!text->geometry().intersects(okGap), "the text runs into OK");
        QVERIFY(!text->geometry().intersects(version->geometry()));
        QCOMPARE(text->geometry().left(), x(40));
        // The texts as they were, and room for every line of them.
        QCOMPARE(version->text(), QString::fromLatin1(kVersionText));
        QCOMPARE(text->text(),
                 QStringLiteral("An editor for refinement curves in the plane: place\n"
                                "control points, refine with sp3, sp4 or Butterfly\n"
                                "and step back with the reverse schemes."));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        // Room for every line as it is written, and for the version.
        QVERIFY(text->geometry().width() >= text->sizeHint().width());
        // Its lines as they wrap at its width (it wraps where a wider font
        // needs it).
        QVERIFY(text->geometry().height() >= text->heightForWidth(text->width()));
        QVERIFY(version->geometry().width() >= version->sizeHint().width());
        QVERIFY(version->geometry().height() >= version->sizeHint().height());
        // Inside the template's margins, in a box of exactly its size.
        QVERIFY(text->geometry().right() < x(235 - 7));
        QVERIFY(text->geometry().bottom() < y(70 - 7));
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QCOMPARE(about.size(), QSize(x(235), y(70)));

        const Qt::WindowFlags flags = about.windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowTitleHint);
    }
};

QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
