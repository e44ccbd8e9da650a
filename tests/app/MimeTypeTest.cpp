// SPDX-License-Identifier: MIT
// The file type the package installs: shared-mime-info, built from the
// package file with update-mime-database into a scratch data folder, knows a
// point file by the .qpts extension, and by its signature line where the
// name claims no other type, as Qt and xdg-mime (the desktop's command-line
// look-up) read it; the desktop entry opens that type.
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

class MimeTypeTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;

    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(m_data.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

  private slots:
    void initTestCase() {
        QVERIFY(m_data.isValid());
        QVERIFY(QDir(m_data.path()).mkpath(QStringLiteral("mime/packages")));
        QVERIFY(QFile::copy(QStringLiteral(QUORV_MIME_FILE),
                            m_data.filePath(QStringLiteral("mime/packages/quorv.xml"))));
        QProcess update;
        update.start(QStringLiteral("update-mime-database"),
                     {m_data.filePath(QStringLiteral("mime"))});
        QVERIFY(update.waitForFinished(60000));
        QVERIFY2(update.exitCode() == 0, update.readAllStandardError().constData());
        // Before the first look-up, which reads the folders once.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_data.path()) + ":/usr/share");
    }

    void pointFilesAreKnownByTheirSignature_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("points");
        const QByteArray file("[velkmarin.eilute.BUTINAI.turi.buti.faile]\r\n10:20\r\n30:40");
        QTest::newRow("no extension") << "curve" << file << true;
        QTest::newRow("unknown extension") << "curve.pnts" << file << true;
        QTest::newRow("own extension") << "curve.qpts" << file << true;
        // A name whose extension another type claims is that type: the
        // signature only decides where the name does not.
        QTest::newRow("text extension") << "curve.txt" << file << false;
        QTest::newRow("image extension") << "curve.png" << file << false;
        QTest::newRow("own extension, empty") << "empty.qpts" << QByteArray() << true;
        QTest::newRow("signature not first")
            << "late" << QByteArray("\r\n[velkmarin.eilute.BUTINAI.turi.buti.faile]\r\n") << false;
        QTest::newRow("other text") << "notes" << QByteArray("10:20\r\n30:40\r\n") << false;
    }

    void pointFilesAreKnownByTheirSignature() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, points);
        Write(name, bytes);
        const QMimeType type = QMimeDatabase().mimeTypeForFile(m_data.filePath(name));
        QCOMPARE(type.name() == QStringLiteral("application/x-quorv-points"), points);
        if (points)
            QVERIFY(type.inherits(QStringLiteral("text/plain")));

        // xdg-mime outside a known desktop asks File::MimeInfo, which reads
        // the same folders (XDG_DATA_DIRS) but ranks magic differently.
        QProcess query;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        env.remove(QStringLiteral("DESKTOP_SESSION"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_data.filePath(QStringLiteral("none")));
        query.setProcessEnvironment(env);
        query.start(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("filetype"), m_data.filePath(name)});
        QVERIFY(query.waitForFinished(30000));
        QVERIFY2(query.exitCode() == 0, query.readAllStandardError().constData());
        const QString xdg = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
        QVERIFY2((xdg == QStringLiteral("application/x-quorv-points")) == points,
                 qPrintable(QStringLiteral("xdg-mime: ") + xdg));
    }

    void desktopEntryOpensTheType() {
        QFile entry(QStringLiteral(QUORV_DESKTOP_FILE));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = entry.readAll().split('\n');
        QVERIFY(lines.contains("MimeType=application/x-quorv-points;"));
        QVERIFY(lines.contains("Exec=quorv %f"));
    }
};

QTEST_GUILESS_MAIN(MimeTypeTest)
#include "MimeTypeTest.moc"
