/*
 * Checks which transfers a LiveSourceBase issues for its camera operations and how it turns the
 * answers into numbers. RegisterCamera stands in for the transport: it logs sets and gets as text
 * and answers reads from a register map. A test names an operation as a string, run() calls the
 * matching method, and the test compares the log or the returned number. Register access takes two
 * steps, selector 19 to choose the address and then selector 20 to write or read it, so the order
 * of log entries is part of what is checked.
 */
#include "sources/LiveSourceBase.h"

#include <QHash>
#include <QStringList>
#include <QtTest>

#include <cstdint>

// A transport that logs every transfer and answers reads from a model of the camera's registers:
// the address control selects a register, the value control writes or reads it.
class RegisterCamera : public LiveSourceBase
{
public:
    bool isRunning = true;
    // When set, ksPropGet still logs the request but leaves the caller's buffer as it was.
    bool readsFail = false;
    // Keyed by address. An address that was not filled in reads as 0.
    QHash<std::uint64_t, std::uint64_t> registers;
    QStringList log;

    bool running() const override { return isRunning; }

    void ksPropSet(unsigned long selector, void* data, unsigned long length) override
    {
        const std::uint64_t value = decode(data, length);
        // Selector and length are decimal and the value is lower-case hex, so writing 1 over eight
        // bytes to selector 20 gives "set 20 0x1/8". The expected strings in the tests depend on
        // this exact form.
        log << QStringLiteral("set %1 0x%2/%3").arg(selector).arg(value, 0, 16).arg(length);
        if (selector == 19)
            address = value;
        else if (selector == 20)
            registers[address] = value;
    }

    void ksPropGet(unsigned long selector, void* data, unsigned long length) override
    {
        // Logged before the checks below, so a read that goes unanswered still shows in the log.
        log << QStringLiteral("get %1/%2").arg(selector).arg(length);
        // There is no return value to report failure: the caller finds its buffer unchanged.
        if (readsFail || selector != 20 || length != 8)
            return;
        // value() gives 0 for an unknown address without inserting it, unlike operator[].
        std::uint64_t value = registers.value(address);
        auto* bytes = static_cast<unsigned char*>(data);
        // Lowest byte first, the order decode() expects: 0x3e8 is stored as e8, 03 and six zero
        // bytes.
        for (int i = 0; i < 8; ++i, value >>= 8)
            bytes[i] = static_cast<unsigned char>(value & 0xff);
    }

private:
    static std::uint64_t decode(void* data, unsigned long length)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::uint64_t value = 0;
        // Starts at the highest byte and works down: for e8 03 the value becomes 0x03, then 0x3e8.
        // The test precedes the decrement, so the unsigned index stops after byte 0, and length 0
        // gives 0.
        for (unsigned long i = length; i-- > 0;)
            value = (value << 8) | bytes[i];
        return value;
    }

    // Set through selector 19 and kept until the next such write, so a later transfer on selector
    // 20 uses the last address chosen.
    std::uint64_t address = 0;
};

// Runs one camera operation by name; reads come back as a number, writes as an invalid variant.
static QVariant run(LiveSourceBase& camera, const QString& operation)
{
    if (operation == "autoFocus")
        camera.autoFocus();
    else if (operation == "brightnessDown")
        camera.brightnessDown();
    else if (operation == "brightnessUp")
        camera.brightnessUp();
    else if (operation == "brightness")
        return camera.brightness();
    else if (operation == "brightnessMax")
        return camera.brightnessMax();
    else if (operation == "brightnessMin")
        return camera.brightnessMin();
    else if (operation == "zoomInStart")
        camera.zoomInStart();
    else if (operation == "zoomInStop")
        camera.zoomInStop();
    else if (operation == "zoomOutStart")
        camera.zoomOutStart();
    else if (operation == "zoomOutStop")
        camera.zoomOutStop();
    else if (operation == "zoomReset")
        camera.zoomReset();
    else if (operation == "opticalZoomPercent")
        return camera.opticalZoomPercent();
    else if (operation == "digitalZoomPercent")
        return camera.digitalZoomPercent();
    else
        qFatal("unknown operation %s", qPrintable(operation));
    // Write operations end here. notRunningSendsNothing uses isValid() to tell them from reads.
    return {};
}

class LiveSourceBaseTest : public QObject
{
    Q_OBJECT

private slots:
    void transfers_data();
    void transfers();
    void notRunningSendsNothing_data();
    void notRunningSendsNothing();
    void reads_data();
    void reads();
    void failedReadsGiveDefaults();
    void paramsCarryFullWidth();
};

void LiveSourceBaseTest::transfers_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("expected");

    // A pulse is a 1 followed by a 0 on the same register, with the address sent again before the
    // second write.
    auto pulse = [](const char* property) {
        return QStringList { QStringLiteral("set 19 %1/8").arg(property), "set 20 0x1/8",
            QStringLiteral("set 19 %1/8").arg(property), "set 20 0x0/8" };
    };
    auto write = [](const char* property, const char* value) {
        return QStringList { QStringLiteral("set 19 %1/8").arg(property),
            QStringLiteral("set 20 %1/8").arg(value) };
    };
    auto read = [](const char* property) {
        return QStringList { QStringLiteral("set 19 %1/8").arg(property), "get 20/8" };
    };

    QTest::newRow("autoFocus pulse") << "autoFocus" << pulse("0x10000a5");
    QTest::newRow("brightnessDown pulse") << "brightnessDown" << pulse("0x1000040");
    QTest::newRow("brightnessUp pulse") << "brightnessUp" << pulse("0x100003f");
    QTest::newRow("zoomInStart holds") << "zoomInStart" << write("0x10000a1", "0x1");
    QTest::newRow("zoomInStop") << "zoomInStop" << write("0x10000a1", "0x0");
    QTest::newRow("zoomOutStart holds") << "zoomOutStart" << write("0x10000a2", "0x1");
    QTest::newRow("zoomOutStop") << "zoomOutStop" << write("0x10000a2", "0x0");
    // Two registers are written in this order. 0x3e8 is 1000, the value that counts as no
    // enlargement in the digital zoom reads below.
    QTest::newRow("zoomReset") << "zoomReset" << write("0x7000001a", "0x0") + write("0x7000001c", "0x3e8");
    QTest::newRow("brightness") << "brightness" << read("0x7000001d");
    QTest::newRow("brightnessMax") << "brightnessMax" << read("0x70000023");
    QTest::newRow("brightnessMin") << "brightnessMin" << read("0x70000022");
    QTest::newRow("opticalZoomPercent") << "opticalZoomPercent" << read("0x70000024");
    QTest::newRow("digitalZoomPercent") << "digitalZoomPercent" << read("0x7000001c") + read("0x7000001e");
}

void LiveSourceBaseTest::transfers()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, expected);

    RegisterCamera camera;
    // The result is dropped: the registers are empty here and the log alone is compared.
    run(camera, operation);
    QCOMPARE(camera.log, expected);
}

void LiveSourceBaseTest::notRunningSendsNothing_data()
{
    // Shares the table so that a new operation there is covered here too. Its "expected" column is
    // not fetched.
    transfers_data();
}

void LiveSourceBaseTest::notRunningSendsNothing()
{
    QFETCH(QString, operation);

    RegisterCamera camera;
    camera.isRunning = false;
    // Nonzero contents, so that a value read in spite of the stopped camera would show in the
    // result.
    camera.registers = { { 0x7000001D, 8 }, { 0x70000024, 50 }, { 0x7000001C, 2000 }, { 0x7000001E, 1500 } };
    const QVariant result = run(camera, operation);
    QVERIFY(camera.log.isEmpty());
    // A stopped camera gives 0 even for brightnessMax and brightnessMin, whose fallbacks of 15 and
    // 1 belong to a running one.
    if (result.isValid())
        QCOMPARE(result.toDouble(), 0.0);
}

void LiveSourceBaseTest::reads_data()
{
    QTest::addColumn<QString>("operation");
    // "first" fills the operation's first register. "second" matters to digitalZoomPercent alone.
    QTest::addColumn<quint64>("first");
    QTest::addColumn<quint64>("second");
    QTest::addColumn<double>("expected");

    QTest::newRow("brightness") << "brightness" << quint64(8) << quint64(0) << 8.0;
    // The low 32 bits of 0x500000007 are 7.
    QTest::newRow("brightness keeps low 32 bits")
        << "brightness" << quint64(0x500000007) << quint64(0) << 7.0;
    QTest::newRow("brightnessMax read") << "brightnessMax" << quint64(20) << quint64(0) << 20.0;
    QTest::newRow("brightnessMax zero is 15") << "brightnessMax" << quint64(0) << quint64(0) << 15.0;
    // The fallback is chosen after the cut to 32 bits: 0x100000000 is not zero, but its low half
    // is.
    QTest::newRow("brightnessMax low bits zero is 15")
        << "brightnessMax" << quint64(0x100000000) << quint64(0) << 15.0;
    QTest::newRow("brightnessMin read") << "brightnessMin" << quint64(3) << quint64(0) << 3.0;
    QTest::newRow("brightnessMin zero is 1") << "brightnessMin" << quint64(0) << quint64(0) << 1.0;
    QTest::newRow("optical 50 percent") << "opticalZoomPercent" << quint64(50) << quint64(0) << 0.5;
    // All 64 bits count here: 4294967296 / 100 = 42949672.96.
    QTest::newRow("optical full width")
        << "opticalZoomPercent" << quint64(0x100000000) << quint64(0) << 42949672.96;
    // The two factors are in thousandths and are multiplied: 2.0 * 1.5 = 3.0.
    QTest::newRow("digital 2000 x 1500") << "digitalZoomPercent" << quint64(2000) << quint64(1500) << 3.0;
    QTest::newRow("digital none") << "digitalZoomPercent" << quint64(1000) << quint64(1000) << 1.0;
}

void LiveSourceBaseTest::reads()
{
    QFETCH(QString, operation);
    QFETCH(quint64, first);
    QFETCH(quint64, second);
    QFETCH(double, expected);

    static const QHash<QString, QPair<std::uint64_t, std::uint64_t>> properties {
        { "brightness", { 0x7000001D, 0 } },
        { "brightnessMax", { 0x70000023, 0 } },
        { "brightnessMin", { 0x70000022, 0 } },
        { "opticalZoomPercent", { 0x70000024, 0 } },
        { "digitalZoomPercent", { 0x7000001C, 0x7000001E } },
    };
    RegisterCamera camera;
    camera.registers[properties[operation].first] = first;
    // A second address of 0 means that the operation reads one register.
    if (properties[operation].second)
        camera.registers[properties[operation].second] = second;
    QCOMPARE(run(camera, operation).toDouble(), expected);
}

void LiveSourceBaseTest::failedReadsGiveDefaults()
{
    RegisterCamera camera;
    camera.readsFail = true;
    // These values differ from the defaults expected below, so a default can't be mistaken for a
    // successful read.
    camera.registers = { { 0x7000001D, 8 }, { 0x70000023, 20 }, { 0x70000022, 3 }, { 0x70000024, 50 } };
    QCOMPARE(camera.brightness(), 0);
    QCOMPARE(camera.brightnessMax(), 15);
    QCOMPARE(camera.brightnessMin(), 1);
    QCOMPARE(camera.opticalZoomPercent(), 0.0);
    QCOMPARE(camera.digitalZoomPercent(), 0.0);
    QCOMPARE(camera.getParam(0x7000001D), 0ul);
}

void LiveSourceBaseTest::paramsCarryFullWidth()
{
    RegisterCamera camera;
    // The address has bit 31 set and must arrive without sign extension, and the value needs more
    // than 32 bits.
    camera.setParam(0xFFFFFFFFul, 0x123456789ul);
    QCOMPARE(camera.log, QStringList({ "set 19 0xffffffff/8", "set 20 0x123456789/8" }));
    QCOMPARE(camera.getParam(0xFFFFFFFFul), 0x123456789ul);
}

// Runs without a GUI application. The moc include that follows is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(LiveSourceBaseTest)
#include "tst_livesourcebase.moc"
