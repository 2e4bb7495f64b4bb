/*
 * Checks how Config reads and writes the settings store, what it falls back to for missing or
 * unusable values, and how it creates the folders for saved files. Config is first asked for in
 * initTestCase(), after bad values have been put in the store, and the tests then share that
 * state.
 */
#include "app/Config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs the slots in the order declared, and that order matters: the tests of defaults and
// of bad stored values must run before resolutionTable() and settersWriteThrough() overwrite what
// they read.
class ConfigTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaultsFromEmptyKeys();
    void storedValuesOfWrongTypeOrRange();
    void resolutionTable_data();
    void resolutionTable();
    void settersWriteThrough();
    void defaultFoldersOnAFreshHome();
    void prepareFolder_data();
    void prepareFolder();

private:
    QTemporaryDir scratch;
};

void ConfigTest::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Norwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Diduvade Revuza"));
    QSettings store;
    store.clear();
    // One value is a number past the table's last index, 2, and the other is no number at all.
    // Both must be in the store before Config is first asked for.
    store.setValue(QStringLiteral("resolution"), 5);
    store.setValue(QStringLiteral("recordingResolution"), QStringLiteral("broken"));
    store.sync();
    QVERIFY(Config::self());
}

void ConfigTest::defaultsFromEmptyKeys()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        + QStringLiteral("/Diduvade Revuza");
    QCOMPARE(Config::snapshotMode(), ImageCanvas::SNAPSHOT_SINGLE);
    // QCOMPARE needs the same type on both sides, hence the explicit quint64.
    QCOMPARE(Config::snapshotInterval(), quint64(0));
    QCOMPARE(Config::snapshotPath(), base + QStringLiteral("/images"));
    QCOMPARE(Config::recordPath(), base + QStringLiteral("/videos"));
    QVERIFY(QDir(base + QStringLiteral("/images")).exists());
    QVERIFY(QDir(base + QStringLiteral("/videos")).exists());
}

void ConfigTest::storedValuesOfWrongTypeOrRange()
{
    // The index comes back as stored, 5, and only the lookup of the size replaces it with 1920 x
    // 1080. The text "broken" converts to 0 and so gives the first entry, 1024 x 768.
    QCOMPARE(Config::resolutionIndex(), 5);
    QCOMPARE(Config::resolution(), QSize(1920, 1080));
    QCOMPARE(Config::recordingResolutionIndex(), 0);
    QCOMPARE(Config::recordingResolution(), QSize(1024, 768));
}

void ConfigTest::resolutionTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("size");
    QTest::newRow("xga") << 0 << QSize(1024, 768);
    QTest::newRow("hd") << 1 << QSize(1280, 720);
    QTest::newRow("fhd") << 2 << QSize(1920, 1080);
    QTest::newRow("too large") << 5 << QSize(1920, 1080);
    // An index below the range gives the largest size too. Clamping -1 to 0 would give 1024 x 768
    // and fail here.
    QTest::newRow("negative") << -1 << QSize(1920, 1080);
}

void ConfigTest::resolutionTable()
{
    QFETCH(int, index);
    QFETCH(QSize, size);
    Config::setResolutionIndex(index);
    QCOMPARE(Config::resolutionIndex(), index);
    QCOMPARE(Config::resolution(), size);
}

void ConfigTest::settersWriteThrough()
{
    Config::setSnapshotMode(ImageCanvas::SNAPSHOT_CONTINUOUS);
    // 2 to the power of 40 does not fit in 32 bits and would be cut to 0, so this catches a
    // narrower type anywhere on the way to the store and back.
    Config::setSnapshotInterval(quint64(1) << 40);
    // A folder that does not exist is stored and returned unchanged, with no fallback to the
    // default.
    Config::setRecordPath(QStringLiteral("/no/such/folder"));
    Config::setRecordingResolutionIndex(2);
    QCOMPARE(Config::snapshotMode(), ImageCanvas::SNAPSHOT_CONTINUOUS);
    QCOMPARE(Config::recordPath(), QStringLiteral("/no/such/folder"));

    // QSettings objects for the same store in one process see each other's changes at once, so no
    // sync() is needed before reading.
    QSettings store;
    QCOMPARE(store.value(QStringLiteral("snapshotMode")).toInt(), 1);
    QCOMPARE(store.value(QStringLiteral("snapshotInterval")).toULongLong(), quint64(1) << 40);
    QCOMPARE(store.value(QStringLiteral("recordPath")).toString(), QStringLiteral("/no/such/folder"));
    QCOMPARE(store.value(QStringLiteral("recordingResolution")).toInt(), 2);
    QCOMPARE(Config::recordingResolution(), QSize(1920, 1080));
}

// A home without a documents folder: the default folders are made with every parent.
void ConfigTest::defaultFoldersOnAFreshHome()
{
    const QByteArray home = qgetenv("HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QString freshHome = scratch.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(freshHome));
    qputenv("HOME", QFile::encodeName(freshHome));
    // Qt looks in the configuration folder for the user's own choice of documents folder. With an
    // empty one it falls back to Documents under HOME.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(freshHome + QStringLiteral("/.config")));
    const QString folder = Config::defaultSaveDirectory(QStringLiteral("videos"));
    // The environment belongs to the whole process and a failed comparison leaves the function at
    // once, so it is restored before anything is compared.
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", configHome);
    // qputenv() with a null array leaves the variable set but empty, so one that was unset before
    // has to be removed.
    if (configHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(folder, freshHome + QStringLiteral("/Documents/Diduvade Revuza/videos"));
    QVERIFY(QFileInfo(folder).isDir());
}

void ConfigTest::prepareFolder_data()
{
    QTest::addColumn<QString>("folder"); // under the scratch folder; empty for none at all
    QTest::addColumn<bool>("usable");
    QTest::newRow("existing") << "." << true;
    QTest::newRow("missing with missing parents") << "x/y/z" << true;
    // No folder can be created below a regular file, so this fails however many parents are made.
    QTest::newRow("beneath a file") << "file/z" << false;
    QTest::newRow("a file") << "file" << false;
    QTest::newRow("none") << QString() << false;
}

void ConfigTest::prepareFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, usable);
    // Created anew for each row, so the rows that need a regular file in the way don't depend on
    // the others.
    QFile file(scratch.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // filePath() of an empty name would give the scratch folder itself, which is usable, so the
    // null path is passed on as it is.
    const QString path = folder.isNull() ? QString() : scratch.filePath(folder);
    QCOMPARE(Config::prepareFolder(path), usable);
    if (usable)
        QVERIFY(QFileInfo(path).isDir());
}

QTEST_GUILESS_MAIN(ConfigTest)
#include "tst_config.moc"
