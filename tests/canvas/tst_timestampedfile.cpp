/*
 * Checks how a file named after a time gets its name: the plain stamp if free, otherwise the
 * lowest free number from _2 up. Each row fills a temporary folder with existing entries, then
 * asks both for a path and for a newly created file, which must agree.
 */
#include "canvas/TimestampedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TimestampedFileTest : public QObject
{
    Q_OBJECT

private slots:
    void firstFreeName_data();
    void firstFreeName();
};

void TimestampedFileTest::firstFreeName_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty folder") << QStringList() << "2026-03-04_05-06-07.mov";
    QTest::newRow("taken") << QStringList { "2026-03-04_05-06-07.mov" } << "2026-03-04_05-06-07_2.mov";
    QTest::newRow("a gap is filled") << QStringList { "2026-03-04_05-06-07.mov", "2026-03-04_05-06-07_3.mov" }
                                     << "2026-03-04_05-06-07_2.mov";
    // The trailing slash tells the test to make a folder of that name instead of a file.
    QTest::newRow("a folder counts as taken")
        << QStringList { "2026-03-04_05-06-07.mov/" } << "2026-03-04_05-06-07_2.mov";
    QTest::newRow("other suffixes and seconds do not")
        << QStringList { "2026-03-04_05-06-07.jpg", "2026-03-04_05-06-08.mov" } << "2026-03-04_05-06-07.mov";
}

// A recording's path, chosen before its writer creates it, and a snapshot's exclusively created
// file follow the one rule, so the two never name a file differently.
void TimestampedFileTest::firstFreeName()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    for (const QString& name : existing) {
        if (name.endsWith(QLatin1Char('/'))) {
            QVERIFY(dir.mkdir(name.chopped(1)));
        } else {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7));

    // Has to come before createFirstFree(), which takes the name: in the "taken" row, asking
    // afterwards would give _3 instead of _2.
    QCOMPARE(
        TimestampedFile::firstFreePath(folder.path(), time, QStringLiteral("mov")), dir.filePath(expected));
    QFile file;
    QVERIFY(TimestampedFile::createFirstFree(file, folder.path(), time, QStringLiteral("mov")));
    QCOMPARE(file.fileName(), dir.filePath(expected));
    // The file is handed back open, ready for the caller to write.
    QVERIFY(file.isOpen());
}

QTEST_GUILESS_MAIN(TimestampedFileTest)
#include "tst_timestampedfile.moc"
