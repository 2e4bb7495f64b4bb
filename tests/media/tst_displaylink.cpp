/*
 * Checks the rate a display link settles on, and the thread and lifetime of its beats. The
 * callbacks run on the link's own thread, so what they share with the test thread is atomic, and
 * the test thread polls it with QTRY_VERIFY. After a stop or a destruction the tests copy the
 * count, wait and compare, to see that no beat follows.
 */
#include "media/DisplayLink.h"

#include <QThread>
#include <QtTest>

#include <atomic>

class DisplayLinkTest : public QObject
{
    Q_OBJECT

private slots:
    void rateFallsBackTo60_data();
    void rateFallsBackTo60();
    void beatsOnItsOwnThreadUntilStopped();
    void destructionStopsARunningLink();
};

void DisplayLinkTest::rateFallsBackTo60_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("used");
    QTest::newRow("screen rate") << 144.0 << 144.0;
    QTest::newRow("unknown") << 0.0 << 60.0;
    QTest::newRow("nonsense") << -1.0 << 60.0;
}

void DisplayLinkTest::rateFallsBackTo60()
{
    QFETCH(double, given);
    QFETCH(double, used);
    DisplayLink link(given, [] {});
    QCOMPARE(link.refreshRate(), used);
    QVERIFY(!link.isRunning());
}

void DisplayLinkTest::beatsOnItsOwnThreadUntilStopped()
{
    std::atomic<int> beats { 0 };
    std::atomic<bool> onCallerThread { false };
    QThread* const caller = QThread::currentThread();
    DisplayLink link(1000.0, [&] {
        if (QThread::currentThread() == caller)
            onCallerThread = true;
        ++beats;
    });
    link.stop(); // stopping an idle link is harmless
    link.start();
    // A second start on a running link; the single stop below must still end the beats.
    link.start();
    QVERIFY(link.isRunning());
    QTRY_VERIFY(beats >= 5);
    link.stop();
    QVERIFY(!link.isRunning());
    const int afterStop = beats;
    QTest::qWait(30);
    QCOMPARE(int(beats), afterStop);
    QVERIFY(!onCallerThread);

    // A stopped link can be started again; five beats beyond the old count show it.
    link.start();
    QTRY_VERIFY(beats >= afterStop + 5);
}

void DisplayLinkTest::destructionStopsARunningLink()
{
    std::atomic<int> beats { 0 };
    {
        DisplayLink link(500.0, [&] { ++beats; });
        link.start();
        QTRY_VERIFY(beats > 0);
    }
    const int afterDestruction = beats;
    QTest::qWait(20);
    QCOMPARE(int(beats), afterDestruction);
}

QTEST_GUILESS_MAIN(DisplayLinkTest)
#include "tst_displaylink.moc"
