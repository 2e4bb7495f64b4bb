#include "tests/support/MovieReader.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// A recording whose program is killed keeps every second it recorded but the last two.
class tst_KilledRecording : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        av_log_set_level(AV_LOG_FATAL);
        QVERIFY(dir.isValid());
    }

    void killedAtRandomMoments_data()
    {
        QTest::addColumn<qint64>("killAfterUs");
        // Fresh moments each run, the seed in the row name so that a failure can be replayed.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        for (int i = 0; i < 4; ++i) {
            const qint64 us = random.bounded(2000000, 6000000);
            QTest::addRow("seed %u, after %lld us", seed, static_cast<long long>(us)) << us;
        }
    }

    void killedAtRandomMoments()
    {
        QFETCH(qint64, killAfterUs);
        const QString path = dir.filePath(QStringLiteral("killed %1.mov").arg(killAfterUs));
        QProcess recorder;
        recorder.start(QStringLiteral(RECORDER_PROGRAM), { path });
        QVERIFY(recorder.waitForStarted());
        // The recorder reports every second of media it has handed over; the kill comes between two.
        qint64 appendedUs = 0;
        while (appendedUs < (killAfterUs / 1000000) * 1000000) {
            QVERIFY2(recorder.canReadLine() || recorder.waitForReadyRead(30000), "the recorder stopped");
            while (recorder.canReadLine())
                appendedUs = recorder.readLine().trimmed().toLongLong();
        }
        QTest::qWait(int(killAfterUs % 1000000 / 1000));
        recorder.kill();
        QVERIFY(recorder.waitForFinished());
        QCOMPARE(recorder.exitStatus(), QProcess::CrashExit);
        while (recorder.canReadLine())
            appendedUs = recorder.readLine().trimmed().toLongLong();

        MovieReader movie(path);
        QVERIFY(movie.isOpen());
        std::vector<DecodedFrame> frames;
        movie.decodeAll(&frames, nullptr);
        QVERIFY(!frames.empty());
        QVERIFY2(frames.back().ptsUs >= appendedUs - 2000000,
            qPrintable(QStringLiteral("%1 of %2 us").arg(frames.back().ptsUs).arg(appendedUs)));
    }

private:
    QTemporaryDir dir;
};

QTEST_GUILESS_MAIN(tst_KilledRecording)
#include "tst_killedrecording.moc"
