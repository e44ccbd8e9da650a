// SPDX-License-Identifier: MIT
// The recent-file list: capacity, order, duplicates, and its round trip
// through the settings.
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/RecentFileList.h"

// Drives the list through its public calls, first in memory and then through an INI file in a
// scratch folder. Entries run from newest to oldest, and that order must survive being written as
// numbered keys and read back into a fresh list.
class RecentFileListTest : public QObject {
    Q_OBJECT
  private slots:
    void keepsNewestFirstWithinCapacity() {
        RecentFileList list(4);
        // Five names go into four places, so "/a", the oldest, drops out.
        for (const char* name : {"/a", "/b", "/c", "/d", "/e"})
            list.Add(QString::fromLatin1(name));
        QCOMPARE(list.Entries(), (QStringList{"/e", "/d", "/c", "/b"}));
        // Opening a listed file again moves it to the front, once.
        list.Add(QStringLiteral("/c"));
        QCOMPARE(list.Entries(), (QStringList{"/c", "/e", "/d", "/b"}));
    }

    void relativePathsAreStoredInFull() {
        RecentFileList list(4);
        list.Add(QStringLiteral("curve.txt"));
        QCOMPARE(list.Entries().size(), 1);
        // Only the ending is compared below, as the folder in front depends on where the test
        // runs.
        QVERIFY(QDir::isAbsolutePath(list.Entries().front()));
        QVERIFY(list.Entries().front().endsWith(QStringLiteral("/curve.txt")));
    }

    void roundTripsThroughSettings() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("s.ini"));
        {
            // The block ends the first QSettings object, which writes its pending changes to the
            // file before the second one opens it.
            QSettings settings(file, QSettings::IniFormat);
            // A longer stale list shrinks to what is written now.
            for (int i = 1; i <= 4; ++i)
                settings.setValue(QStringLiteral("Recent File List/File%1").arg(i),
                                  QStringLiteral("/old%1").arg(i));
            RecentFileList list(4);
            list.Add(QStringLiteral("/x"));
            list.Add(QStringLiteral("/y"));
            list.WriteList(settings);
        }
        QSettings settings(file, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("Recent File List/File1")).toString(),
                 QStringLiteral("/y"));
        QVERIFY(!settings.contains(QStringLiteral("Recent File List/File3")));
        RecentFileList read(4);
        read.ReadList(settings);
        // File1 is the newest. Passing File1 and then File2 to Add would turn the order round to
        // "/x", "/y".
        QCOMPARE(read.Entries(), (QStringList{"/y", "/x"}));
    }
};

QTEST_GUILESS_MAIN(RecentFileListTest)
#include "RecentFileListTest.moc"
