// SPDX-License-Identifier: MIT
// The about box laid out by its template: 235 x 70 dialog units and the
// controls' rectangles, converted with the dialog font's metrics; its text
// fits; a dialog's frame, with nothing to minimise or maximise.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/AppIds.h"
#include "app/CAboutDialog.h"

class AboutBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void laidOutByItsTemplate() {
        QWidget owner;
        CAboutDialog about(owner);
        const QFontMetrics metrics(about.font());
        const int letters = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        const int baseX = (letters / 26 + 1) / 2, baseY = metrics.height();
        const auto x = [&](int u) { return (u * baseX + 2) / 4; };
        const auto y = [&](int u) { return (u * baseY + 4) / 8; };
        const auto rect = [&](int l, int t, int w, int h) { return QRect(x(l), y(t), x(w), y(h)); };

        auto* icon = about.findChild<QLabel*>(QStringLiteral("aboutIcon"));
        auto* version = about.findChild<QLabel*>(QStringLiteral("aboutVersion"));
        auto* text = about.findChild<QLabel*>(QStringLiteral("aboutText"));
        auto* ok = about.findChild<QPushButton*>(QStringLiteral("aboutOk"));
        QVERIFY(icon && version && text && ok);
        QCOMPARE(icon->geometry(), rect(11, 17, 20, 20));
        QCOMPARE(version->geometry(), rect(40, 10, 131, 8));
        QCOMPARE(ok->geometry(), rect(178, 7, 50, 14));
        QCOMPARE(text->geometry().topLeft(), QPoint(x(40), y(21)));
        // The texts as they were, and room for every line of them.
        QCOMPARE(version->text(), QString::fromLatin1(kVersionText));
        QCOMPARE(text->text(),
                 QStringLiteral("An editor for refinement curves in the plane: place\n"
                                "control points, refine with sp3, sp4 or Butterfly\n"
                                "and step back with the reverse schemes."));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(text->geometry().width() >= text->sizeHint().width());
        QVERIFY(text->geometry().height() >= text->sizeHint().height());
        QVERIFY(version->geometry().width() >= version->sizeHint().width());
        QVERIFY(about.rect().contains(text->geometry()));
        // The template's size, unless the font is too wide for the text.
        const QSize templ(x(235), y(70));
        QCOMPARE(about.minimumSize(), about.maximumSize());
        if (text->geometry().right() <= x(235 - 7) && text->geometry().bottom() <= y(70 - 7))
            QCOMPARE(about.size(), templ);
        else
            QVERIFY(about.width() >= templ.width() && about.height() >= templ.height());

        const Qt::WindowFlags flags = about.windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowTitleHint);
    }
};

QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
