/*
 * Runs the settings popup, and last the about box, inside a real MainWindow with a fake camera and
 * a clock that the test moves. A test stores values in Config or plugs cameras, builds the popup,
 * finds its controls through Form or by their order, works them, and checks what OK or Cancel
 * leaves in Config and in the live source. Modal dialogs block the call that opens them, so a
 * ModalAnswerer has to exist before that call and answers from its timer. Config is shared by all
 * tests: init() resets part of it, and the camera tests clear what they add themselves.
 */
#include "FakeCamera.h"
#include "app/Config.h"
#include "tests/support/LiveSourceTestHook.h"
#include "tools/AboutToolWindow.h"
#include "tools/SettingsToolWindow.h"
#include "ui/MainWindow.h"
#include "widgets/ImageButton.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// Answers every modal dialog from inside its own event loop, so the production calls run unchanged.
class ModalAnswerer : public QObject
{
public:
    // Starts watching at once and stops when it goes out of scope, so its lifetime covers just the
    // calls that may open a dialog. One timer tick answers one dialog; ticks with no modal widget
    // do nothing.
    explicit ModalAnswerer(std::function<void(QWidget*)> answer)
        : answer(std::move(answer))
    {
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [this] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                dialogs << dialog->windowTitle();
                this->answer(dialog);
            }
        });
        timer.start();
    }

    QStringList dialogs;

private:
    std::function<void(QWidget*)> answer;
    QTimer timer;
};

// Relative luminance of an sRGB colour, from 0 for black to 1 for white: each channel is made
// linear first, then weighted. The weights add up to 1, and alpha is ignored.
double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        // Dark values take the straight part of the curve: 10 / 255 = 0.0392 still does, 11 / 255
        // = 0.0431 no longer.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// The contrast between a rendered text's background (its most common colour) and its strongest
// text pixel, as the web's accessibility guidelines define it.
double textContrast(const QImage& rendered)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x)
            ++counts[rendered.pixel(x, y)];
    // Starts with 0 as a placeholder. If the picture has no such pixel, counts.value() gives 0
    // without adding an entry, so the first colour met replaces it.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    const double back = luminance(background);
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double l = luminance(it.key());
        // The lighter of the two goes on top, so the ratio is at least 1 whether the text is
        // darker or lighter than its background. Black on white gives 1.05 / 0.05 = 21.
        best = std::max(best, (std::max(l, back) + 0.05) / (std::min(l, back) + 0.05));
    }
    return best;
}

std::function<void(QWidget*)> answerBox(QMessageBox::StandardButton button)
{
    return [button](QWidget* dialog) {
        QMessageBox* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box);
        QCOMPARE(box->text(),
            QStringLiteral(
                "Using a recording resolution of 1920x1080 may cause low framerate when the PC isn't "
                "powerful. Continue?"));
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        QLabel* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(text);
        // Measured while the box is still open, but judged only after it was answered: a failing
        // QVERIFY2 returns at once, and the box would stay open and keep the calling test waiting
        // in its event loop.
        const double ratio = textContrast(text->grab().toImage());
        // Escape is no button on the box, which offers Yes and No, so dismissing it takes the key.
        if (button == QMessageBox::Escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(button)->click();
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("contrast %1:1").arg(ratio)));
    };
}

// Answers the folder dialog. An empty folder stands for a user who cancels it.
std::function<void(QWidget*)> chooseFolder(const QString& folder)
{
    return [folder](QWidget* dialog) {
        QFileDialog* chooser = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(chooser);
        QVERIFY(chooser->testOption(QFileDialog::ShowDirsOnly));
        if (folder.isEmpty()) {
            chooser->reject();
            return;
        }
        chooser->setDirectory(folder);
        // accept() is protected in QFileDialog but public in QDialog. The cast only makes the call
        // allowed; being virtual, it still runs QFileDialog's version.
        static_cast<QDialog*>(chooser)->accept();
    };
}

// Finds the popup's controls by creation order and position. It fits only the plain layout: a
// camera list would come first and shift the combo boxes by one, and rows of picture controls move
// OK down, so the tests with those rows look the controls up themselves.
struct Form
{
    explicit Form(SettingsToolWindow& popup)
    {
        const QList<QComboBox*> lists = popup.findChildren<QComboBox*>();
        resolution = lists[0];
        recordingResolution = lists[1];
        capture = lists[2];
        interval = lists[3];
        // Only direct children, since spin boxes and editable lists hold line edits of their own.
        const QList<QLineEdit*> fields
            = popup.findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        source = fields[0];
        snapshotPath = fields[1];
        recordPath = fields[2];
        // Told apart by position, as both browse buttons carry the same text. A button that isn't
        // found stays null.
        for (ImageButton* button : popup.findChildren<ImageButton*>()) {
            if (button->pos() == QPoint(160, 168))
                snapshotBrowse = button;
            else if (button->pos() == QPoint(160, 217))
                recordBrowse = button;
            else if (button->pos() == QPoint(80, 250))
                ok = button;
            else if (button->pos() == QPoint(160, 250))
                cancel = button;
        }
    }

    QComboBox* resolution;
    QComboBox* recordingResolution;
    QComboBox* capture;
    QComboBox* interval;
    QLineEdit* source;
    QLineEdit* snapshotPath;
    QLineEdit* recordPath;
    ImageButton* snapshotBrowse = nullptr;
    ImageButton* recordBrowse = nullptr;
    ImageButton* ok = nullptr;
    ImageButton* cancel = nullptr;
};

// Puts these Config values into a known state, with the interval in seconds and both sizes as
// indexes into XGA, HD, FHD. The folders go back to the defaults. Call it before building the
// popup, which takes its first values from Config.
void store(int mode, quint64 interval, int resolution, int recordingResolution)
{
    Config::setSnapshotMode(ImageCanvas::SnapshotMode(mode));
    Config::setSnapshotInterval(interval);
    Config::setResolutionIndex(resolution);
    Config::setRecordingResolutionIndex(recordingResolution);
    Config::setSnapshotPath(Config::defaultSaveDirectory(QStringLiteral("images")));
    Config::setRecordPath(Config::defaultSaveDirectory(QStringLiteral("videos")));
}

// Words both folder texts apart so that the label shows which source text it used.
class FolderTextTranslator : public QTranslator
{
public:
    // A null string means that there is no translation here, so Qt falls back to the source text
    // for everything but the two folder texts.
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "SettingsToolWindow") != 0)
            return QString();
        if (qstrcmp(sourceText, "Recording") == 0)
            return QStringLiteral("translated Recording");
        if (qstrcmp(sourceText, "RecordingSave") == 0)
            return QStringLiteral("translated RecordingSave");
        return QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class SettingsToolTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storedValuesOutsideTheTables();
    void init();
    void cleanup();
    void layout();
    void initialValues_data();
    void initialValues();
    void question_data();
    void question();
    void noQuestionElsewhere();
    void browseThenCancel();
    void okStoresEveryValue();
    void okTellsTheLiveSource();
    void cameraChooser();
    void otherCameraSizesAndPictureControls();
    void recordingFolderLabel();
    void aboutBox();

private:
    // Lives as long as the test object and so outlasts every window the tests create, as a clock
    // has to that others read.
    TestClock clock;
    MainWindow* mainWindow = nullptr;
    ImageButton* toolButton = nullptr;
};

void SettingsToolTest::initTestCase()
{
    // Read once, by the first main window.
    QSettings store;
    store.setValue(QStringLiteral("snapshotMode"), 5);
    store.setValue(QStringLiteral("snapshotInterval"), 7);
    store.sync();
}

void SettingsToolTest::storedValuesOutsideTheTables()
{
    MainWindow window;
    SettingsToolWindow popup(window.findChild<ImageButton*>(QStringLiteral("ICON_SETTING")), &window);
    Form form(popup);
    QCOMPARE(form.capture->currentText(), QStringLiteral("Single"));
    QCOMPARE(form.interval->currentText(), QStringLiteral("1 sec"));
    form.ok->click();
    QCOMPARE(Config::snapshotMode(), ImageCanvas::SNAPSHOT_SINGLE);
    QCOMPARE(Config::snapshotInterval(), quint64(1));
}

// FakeCamera::reset() comes before the window, which so starts without a camera. Tests that need
// one delete this window, plug the camera and build another, and cleanup() deletes whichever is
// current.
void SettingsToolTest::init()
{
    FakeCamera::reset();
    mainWindow = new MainWindow;
    mainWindow->show();
    toolButton = new ImageButton(QStringLiteral("ICON_SETTING"), mainWindow, 10, 60);
    store(0, 0, 1, 1);
}

void SettingsToolTest::cleanup()
{
    delete mainWindow;
    mainWindow = nullptr;
}

void SettingsToolTest::layout()
{
    SettingsToolWindow popup(toolButton, mainWindow);
    popup.show();
    QCOMPARE(popup.size(), QSize(268, 280));
    QStringList labels;
    for (const QLabel* label : popup.findChildren<QLabel*>())
        labels << QStringLiteral("%1@%2,%3").arg(label->text()).arg(label->x()).arg(label->y());
    QCOMPARE(labels,
        (QStringList { "Setting@8,2", "Source@8,24", "Resolution@8,48", "Recording@8,72", "Capture@8,96",
            "Time@8,120", "Save as@8,145", "Recording@8,195" }));
    Form form(popup);
    QCOMPARE(form.resolution->geometry(), QRect(100, 45, 164, 26));
    QCOMPARE(form.recordingResolution->geometry(), QRect(100, 69, 164, 26));
    QCOMPARE(form.capture->geometry(), QRect(100, 93, 164, 26));
    QCOMPARE(form.interval->geometry(), QRect(100, 117, 164, 26));
    QCOMPARE(form.source->pos(), QPoint(105, 24));
    QCOMPARE(form.snapshotPath->pos(), QPoint(105, 145));
    QCOMPARE(form.recordPath->pos(), QPoint(105, 195));
    QCOMPARE(form.source->text(), QStringLiteral("Diduvade Revuza"));
    QVERIFY(form.source->isReadOnly() && form.snapshotPath->isReadOnly() && form.recordPath->isReadOnly());
    QCOMPARE(form.snapshotBrowse->text(), QStringLiteral("Browse"));
    QCOMPARE(form.recordBrowse->text(), QStringLiteral("Browse"));
    QCOMPARE(form.ok->text(), QStringLiteral("OK"));
    QCOMPARE(form.cancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(form.ok->imageName(), QStringLiteral("POPUP_BUTTON"));
    QCOMPARE(form.ok->size(), QSize(78, 20));
    const QStringList resolutions = { "XGA 1024 x 768", "HD 1280 x 720", "FHD 1920 x 1080" };
    for (QComboBox* list : { form.resolution, form.recordingResolution }) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        QCOMPARE(items, resolutions);
    }
    QStringList intervals;
    for (int i = 0; i < form.interval->count(); ++i)
        intervals << form.interval->itemText(i);
    QCOMPARE(intervals,
        (QStringList { "1 sec", "2 sec", "3 sec", "4 sec", "5 sec", "10 sec", "20 sec", "30 sec", "1 min",
            "2 min", "3 min", "4 min", "5 min", "10 min", "20 min", "30 min", "1 hr" }));
    QCOMPARE(form.capture->count(), 2);
    QCOMPARE(popup.styleSheet(),
        QStringLiteral(
            "QLabel { font-family: Arial; font-size: 14px; color: gray; }QLineEdit { width: 124px; } "
            "QComboBox { width: 124px; } "));
}

// Each row gives what is stored before, what the popup then shows, and what Config holds after OK
// without any change by the user.
void SettingsToolTest::initialValues_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<quint64>("interval");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("recordingResolution");
    QTest::addColumn<QString>("captureShown");
    QTest::addColumn<QString>("intervalShown");
    QTest::addColumn<int>("modeStored");
    QTest::addColumn<quint64>("intervalStored");

    // 0 isn't in the table, so the first entry is shown, and OK stores it: the interval goes from
    // 0 to 1.
    QTest::newRow("first start") << 0 << quint64(0) << 1 << 1 << "Single"
                                 << "1 sec" << 0 << quint64(1);
    QTest::newRow("continuous every 5 min") << 1 << quint64(300) << 0 << 2 << "Continuous"
                                            << "5 min" << 1 << quint64(300);
    QTest::newRow("hourly") << 1 << quint64(3600) << 2 << 0 << "Continuous"
                            << "1 hr" << 1 << quint64(3600);
    QTest::newRow("30 sec") << 0 << quint64(30) << 1 << 1 << "Single"
                            << "30 sec" << 0 << quint64(30);
    // 7 lies between 5 and 10 and isn't rounded to either; like 0 it becomes the first entry, 1
    // sec.
    QTest::newRow("interval outside the table") << 1 << quint64(7) << 1 << 1 << "Continuous"
                                                << "1 sec" << 1 << quint64(1);
}

void SettingsToolTest::initialValues()
{
    QFETCH(int, mode);
    QFETCH(quint64, interval);
    QFETCH(int, resolution);
    QFETCH(int, recordingResolution);
    QFETCH(QString, captureShown);
    QFETCH(QString, intervalShown);
    QFETCH(int, modeStored);
    QFETCH(quint64, intervalStored);

    store(mode, interval, resolution, recordingResolution);
    // Neither folder is expected to exist. The popup has to show and store the paths as they are,
    // without replacing them.
    Config::setSnapshotPath(QStringLiteral("/no/such/images"));
    Config::setRecordPath(QStringLiteral("/no/such/videos"));
    // Opening with FHD stored for recording asks nothing.
    ModalAnswerer answerer(answerBox(QMessageBox::No));
    // The answerer is already running, so a question asked by the constructor would be closed with
    // No and show up in dialogs below instead of holding up the test.
    SettingsToolWindow popup(toolButton, mainWindow);
    Form form(popup);
    QCOMPARE(form.capture->currentText(), captureShown);
    QCOMPARE(form.interval->currentText(), intervalShown);
    QCOMPARE(form.resolution->currentIndex(), resolution);
    QCOMPARE(form.recordingResolution->currentIndex(), recordingResolution);
    QCOMPARE(form.snapshotPath->toolTip(), QStringLiteral("/no/such/images"));
    QCOMPARE(form.recordPath->toolTip(), QStringLiteral("/no/such/videos"));

    form.ok->click();
    QVERIFY(popup.isHidden());
    QCOMPARE(int(Config::snapshotMode()), modeStored);
    QCOMPARE(Config::snapshotInterval(), intervalStored);
    QCOMPARE(Config::resolutionIndex(), resolution);
    QCOMPARE(Config::recordingResolutionIndex(), recordingResolution);
    QCOMPARE(Config::snapshotPath(), QStringLiteral("/no/such/images"));
    QCOMPARE(Config::recordPath(), QStringLiteral("/no/such/videos"));
    QVERIFY(answerer.dialogs.isEmpty());
}

// Anything but Yes puts the list on HD, index 1. This holds for a start at XGA as well: from 0, No
// leads to 1 and not back to 0.
void SettingsToolTest::question_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("after");

    QTest::newRow("no from XGA") << 0 << int(QMessageBox::No) << 1;
    QTest::newRow("no from HD") << 1 << int(QMessageBox::No) << 1;
    QTest::newRow("dismissed") << 0 << int(QMessageBox::Escape) << 1;
    QTest::newRow("yes") << 0 << int(QMessageBox::Yes) << 2;
}

void SettingsToolTest::question()
{
    QFETCH(int, before);
    QFETCH(int, answer);
    QFETCH(int, after);

    store(0, 0, 1, before);
    SettingsToolWindow popup(toolButton, mainWindow);
    popup.show();
    Form form(popup);
    // setCurrentIndex() returns only after the question is closed, so the answerer has to be there
    // first, and the list already shows its final entry when it is compared.
    ModalAnswerer answerer(answerBox(QMessageBox::StandardButton(answer)));
    form.recordingResolution->setCurrentIndex(2);
    QCOMPARE(answerer.dialogs, QStringList { "Question" });
    QCOMPARE(form.recordingResolution->currentIndex(), after);
    // The choice stays inside the popup until OK, even after a Yes.
    QCOMPARE(Config::recordingResolutionIndex(), before);

    // Going back to a smaller size asks nothing.
    form.recordingResolution->setCurrentIndex(0);
    // Still the one question from above: neither the step to XGA nor the popup's own move to HD
    // after a refusal asked again.
    QCOMPARE(answerer.dialogs.size(), 1);
}

void SettingsToolTest::noQuestionElsewhere()
{
    SettingsToolWindow popup(toolButton, mainWindow);
    Form form(popup);
    ModalAnswerer answerer(answerBox(QMessageBox::No));
    form.resolution->setCurrentIndex(2);
    form.capture->setCurrentIndex(1);
    QVERIFY(answerer.dialogs.isEmpty());
    QCOMPARE(form.resolution->currentIndex(), 2);
}

void SettingsToolTest::browseThenCancel()
{
    QTemporaryDir folder;
    const QString stored = Config::snapshotPath();
    SettingsToolWindow popup(toolButton, mainWindow);
    popup.show();
    Form form(popup);
    {
        // Each answerer gets its own block. Two alive at once could both answer the same dialog,
        // from two timers.
        ModalAnswerer answerer(chooseFolder(QString()));
        form.snapshotBrowse->click();
        QCOMPARE(answerer.dialogs.size(), 1);
        QCOMPARE(form.snapshotPath->toolTip(), stored);
    }
    {
        ModalAnswerer answerer(chooseFolder(folder.path()));
        form.snapshotBrowse->click();
        QCOMPARE(answerer.dialogs.size(), 1);
        QCOMPARE(form.snapshotPath->toolTip(), folder.path());
    }
    // The chosen folder was in the popup's field only; Cancel drops it, and Config still has the
    // old one.
    form.cancel->click();
    QVERIFY(popup.isHidden());
    QCOMPARE(Config::snapshotPath(), stored);
}

void SettingsToolTest::okStoresEveryValue()
{
    QTemporaryDir images;
    QTemporaryDir videos;
    SettingsToolWindow popup(toolButton, mainWindow);
    popup.show();
    Form form(popup);
    {
        ModalAnswerer answerer(chooseFolder(images.path()));
        form.snapshotBrowse->click();
    }
    {
        ModalAnswerer answerer(chooseFolder(videos.path()));
        form.recordBrowse->click();
    }
    QCOMPARE(form.recordPath->toolTip(), videos.path());
    form.capture->setCurrentIndex(1);
    // Entry 9, counted from 0, is 2 min, which OK stores as 120 seconds.
    form.interval->setCurrentIndex(9);
    form.resolution->setCurrentIndex(0);
    {
        ModalAnswerer answerer(answerBox(QMessageBox::Yes));
        form.recordingResolution->setCurrentIndex(2);
    }
    // A folder gone by the time of OK is still stored; the commands that use it report it.
    const QString gone = videos.path();
    videos.remove();

    form.ok->click();
    QVERIFY(popup.isHidden());
    QCOMPARE(Config::snapshotMode(), ImageCanvas::SNAPSHOT_CONTINUOUS);
    QCOMPARE(Config::snapshotInterval(), quint64(120));
    QCOMPARE(Config::snapshotPath(), images.path());
    QCOMPARE(Config::recordPath(), gone);
    QCOMPARE(Config::resolution(), QSize(1024, 768));
    QCOMPARE(Config::recordingResolution(), QSize(1920, 1080));
}

void SettingsToolTest::okTellsTheLiveSource()
{
    // The window from init() was built with no camera. It is replaced by one that finds the camera
    // plugged in from the start.
    delete mainWindow;
    FakeCamera::plug();
    mainWindow = new MainWindow;
    LiveSource* live = mainWindow->liveSource();
    LiveSourceTestHook::takeOver(*live);
    LiveSourceTestHook::settle(*live, clock);
    QVERIFY(live->running());
    QCOMPARE(FakeCamera::streamStarts(), 1);
    QCOMPARE(FakeCamera::negotiations(), QList<QSize> { QSize(1280, 720) });

    // Unchanged values restart nothing.
    ImageButton* settingsButton = mainWindow->findChild<ImageButton*>(QStringLiteral("ICON_SETTING"));
    Form(*new SettingsToolWindow(settingsButton, mainWindow)).ok->click();
    QCOMPARE(FakeCamera::streamStarts(), 1);
    QVERIFY(FakeCamera::streaming());

    Form form(*new SettingsToolWindow(settingsButton, mainWindow));
    form.resolution->setCurrentIndex(0);
    form.recordingResolution->setCurrentIndex(0);
    form.ok->click();
    // Both sizes changed, yet the stream starts just once more, from 1 to 2.
    QCOMPARE(FakeCamera::streamStarts(), 2);
    QCOMPARE(FakeCamera::negotiations().last(), QSize(1024, 768));
    QCOMPARE(live->resolution(), QSize(1024, 768));
    QCOMPARE(live->recordingResolution(), QSize(1024, 768));
}

// The OK button wherever the picture rows have put it.
static ImageButton* okButton(QWidget& popup)
{
    for (ImageButton* button : popup.findChildren<ImageButton*>()) {
        if (button->text() == QLatin1String("OK"))
            return button;
    }
    return nullptr;
}

// A main window whose live source has opened a camera on the test's clock.
static MainWindow* windowWithCamera(TestClock& clock)
{
    auto* window = new MainWindow;
    LiveSource* live = window->liveSource();
    LiveSourceTestHook::takeOver(*live);
    QSignalSpy read(live, &LiveSource::pictureControlsChanged);
    LiveSourceTestHook::settle(*live, clock);
    // Gives the signal up to 5 seconds to arrive. Without a running source the wait is skipped,
    // and its result isn't checked, so callers that depend on the camera check running() or
    // camera() themselves.
    if (live->running())
        read.wait(5000);
    return window;
}

void SettingsToolTest::cameraChooser()
{
    delete mainWindow;
    // Both webcams have the same name and differ in format and in their serials A and B, so the
    // name alone can't identify one in the chooser or in the stored preference.
    const int first = FakeCamera::addCamera(FakeCamera::webcam(FakeCamera::Format::Mjpeg, "Web Camera", "A"));
    const int second = FakeCamera::addCamera(FakeCamera::webcam(FakeCamera::Format::Yuyv, "Web Camera", "B"));
    FakeCamera::plug();
    FakeCamera::plug(first);
    FakeCamera::plug(second);
    mainWindow = windowWithCamera(clock);
    LiveSource* live = mainWindow->liveSource();
    QVERIFY(live->camera().isDocumentCamera());

    ImageButton* settingsButton = mainWindow->findChild<ImageButton*>(QStringLiteral("ICON_SETTING"));
    auto* popup = new SettingsToolWindow(settingsButton, mainWindow);
    // The camera list takes the place of the read-only source field and comes first among the
    // combo boxes, one row of 24 pixels above the resolution list at 45.
    QComboBox* chooser = popup->findChildren<QComboBox*>().first();
    QCOMPARE(chooser->geometry(), QRect(100, 21, 164, 26));
    QVERIFY(popup->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly).size()
        == 2); // no source field
    QStringList items;
    for (int i = 0; i < chooser->count(); ++i)
        items << chooser->itemText(i);
    const QList<CameraInfo> cameras = live->cameras();
    // Cameras with the same name get bus and address appended so that the entries can be told
    // apart; the document camera's name is unique and stays bare.
    QCOMPARE(items,
        (QStringList { "Document Camera",
            QStringLiteral("Web Camera [%1:%2]").arg(cameras[1].bus).arg(cameras[1].address),
            QStringLiteral("Web Camera [%1:%2]").arg(cameras[2].bus).arg(cameras[2].address) }));
    QCOMPARE(chooser->currentIndex(), 0); // the open camera

    chooser->setCurrentIndex(2);
    okButton(*popup)->click();
    // The key ends in the serial, which tells B from A although both have the same name.
    QCOMPARE(Config::preferredCamera(), QStringLiteral("1d6b:0102:B"));
    // Each try runs the hook first and then evaluates the condition, through the comma operator;
    // the outer brackets keep the pair one macro argument. The first loop waits until the old
    // camera is closed or the source runs, the second until B is the source's camera.
    QTRY_VERIFY((LiveSourceTestHook::check(*live), FakeCamera::openHandles() == 0 || live->running()));
    QTRY_VERIFY((LiveSourceTestHook::settle(*live, clock), live->camera().serial == QLatin1String("B")));
    // store() doesn't touch the preferred camera, so it would carry over into the following tests.
    Config::setPreferredCamera(QString());
}

void SettingsToolTest::otherCameraSizesAndPictureControls()
{
    delete mainWindow;
    FakeCamera::setModel(FakeCamera::webcam(FakeCamera::Format::Yuyv));
    FakeCamera::plug();
    mainWindow = windowWithCamera(clock);
    LiveSource* live = mainWindow->liveSource();
    QVERIFY(live->running());
    QCOMPARE(FakeCamera::negotiations().last(), QSize(1280, 720));

    ImageButton* settingsButton = mainWindow->findChild<ImageButton*>(QStringLiteral("ICON_SETTING"));
    auto* popup = new SettingsToolWindow(settingsButton, mainWindow);
    popup->show();
    QCOMPARE(popup->size(), QSize(268, 280 + 4 * 24)); // four rows of picture controls
    QStringList labels;
    for (const QLabel* label : popup->findChildren<QLabel*>())
        labels << QStringLiteral("%1@%2").arg(label->text()).arg(label->y());
    QCOMPARE(labels.mid(labels.size() - 4),
        (QStringList { "Focus@245", "Exposure@269", "White balance@293", "Power line@317" }));
    // The first four lists are the same as in Form, as one camera brings no chooser; the picture
    // rows follow from index 4.
    const QList<QComboBox*> lists = popup->findChildren<QComboBox*>();
    QComboBox* resolution = lists[0];
    QComboBox* recording = lists[1];
    // The sizes are the camera's own, so index 0 is 640 x 480 here and not XGA.
    QCOMPARE(resolution->count(), 2);
    QCOMPARE(resolution->itemText(0), QStringLiteral("640 x 480"));
    QCOMPARE(resolution->currentText(), QStringLiteral("1280 x 720"));
    QComboBox* focus = lists[4];
    QComboBox* exposure = lists[5];
    QComboBox* whiteBalance = lists[6];
    QComboBox* powerLine = lists[7];
    QCOMPARE(focus->currentText(), QStringLiteral("Auto"));
    QCOMPARE(powerLine->currentText(), QStringLiteral("50 Hz"));
    const QList<QSpinBox*> values = popup->findChildren<QSpinBox*>();
    QCOMPARE(values.size(), 2);
    QCOMPARE(values[0]->minimum(), 3);
    QCOMPARE(values[0]->maximum(), 2047);
    QVERIFY(!values[0]->isEnabled()); // automatic exposure
    QCOMPARE(values[1]->maximum(), 6500);

    resolution->setCurrentIndex(0);
    recording->setCurrentIndex(0);
    // Entry 1 takes a control off automatic. For exposure that also enables the value field, which
    // is checked before 300 goes in.
    focus->setCurrentIndex(1);
    exposure->setCurrentIndex(1);
    QVERIFY(values[0]->isEnabled());
    values[0]->setValue(300);
    whiteBalance->setCurrentIndex(1);
    values[1]->setValue(5000);
    powerLine->setCurrentIndex(powerLine->findText(QStringLiteral("60 Hz")));
    QCOMPARE(okButton(*popup)->pos(), QPoint(80, 250 + 4 * 24));
    okButton(*popup)->click();
    // The restart needn't be finished when click() returns, so this keeps trying, and
    // waitForControls() comes before the camera's values are read.
    QTRY_COMPARE(FakeCamera::negotiations().last(), QSize(640, 480));
    LiveSourceTestHook::waitForControls(*live);
    using Control = FakeCamera::Control;
    QCOMPARE(FakeCamera::control(Control::FocusAuto), 0);
    QCOMPARE(FakeCamera::control(Control::AutoExposureMode), 1);
    QCOMPARE(FakeCamera::control(Control::ExposureTime), 300);
    QCOMPARE(FakeCamera::control(Control::WhiteBalanceTemperatureAuto), 0);
    QCOMPARE(FakeCamera::control(Control::WhiteBalanceTemperature), 5000);
    QCOMPARE(FakeCamera::control(Control::PowerLineFrequency), 2);
    const QString key = live->camera().key();
    QCOMPARE(Config::cameraResolution(key), QSize(640, 480));
    QCOMPARE(Config::cameraRecordingResolution(key), QSize(640, 480));
    QCOMPARE(Config::pictureControls(key).value(PictureControl::ExposureTime), 300);
    QCOMPARE(Config::resolutionIndex(), 1); // the document camera's own stays
    // The values saved under the camera's key would outlast this test unless they are removed from
    // the store.
    QSettings().remove(QStringLiteral("cameras"));
}

void SettingsToolTest::recordingFolderLabel()
{
    // CTest runs this function again under LC_ALL=ru_RU, ja_JP and de_DE and names the source text.
    const QString expected = qEnvironmentVariable("REVUZA_FOLDER_TEXT", QStringLiteral("Recording"));
    FolderTextTranslator translator;
    // Installed only while the popup is built, which is when its labels get their texts. The
    // comparisons then run with the translator already gone.
    QCoreApplication::installTranslator(&translator);
    SettingsToolWindow popup(toolButton, mainWindow);
    QCoreApplication::removeTranslator(&translator);
    QStringList texts;
    for (const QLabel* label : popup.findChildren<QLabel*>()) {
        // Two labels read Recording when untranslated. The position tells the folder's label at y
        // 195 from the size's label at y 72, and only the folder's may use another source text,
        // depending on the locale.
        if (label->pos() == QPoint(8, 195))
            texts << label->text();
        if (label->pos() == QPoint(8, 72))
            QCOMPARE(label->text(), QStringLiteral("translated Recording"));
    }
    QCOMPARE(texts, QStringList { "translated " + expected });
}

void SettingsToolTest::aboutBox()
{
    ImageButton aboutButton(QStringLiteral("AboutButton"), mainWindow, 10, 300);
    const QImage background(QStringLiteral(":/icons/Background/POP_BK_ABOUT_small.png"));
    QPointer<AboutToolWindow> popup = new AboutToolWindow(&aboutButton, mainWindow, background);
    popup->show();
    QCOMPARE(popup->size(), QSize(248, 100));
    QStringList labels;
    for (const QLabel* label : popup->findChildren<QLabel*>())
        labels << QStringLiteral("%1@%2,%3").arg(label->text()).arg(label->x()).arg(label->y());
    QCOMPARE(labels, (QStringList { "About@8,2", "Version 1.00@20,30" }));
    ImageButton* ok = nullptr;
    for (ImageButton* button : popup->findChildren<ImageButton*>()) {
        if (button->text() == QStringLiteral("OK"))
            ok = button;
    }
    QVERIFY(ok);
    QCOMPARE(ok->pos(), QPoint(90, 70));
    QCOMPARE(ok->imageName(), QStringLiteral("POPUP_BUTTON"));
    ok->click();
    // Carries out any pending deleteLater() right now, which would turn the QPointer null. The
    // popup has to be still there and merely hidden, so OK doesn't destroy it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(popup);
    QVERIFY(popup->isHidden());
    // Deleted by hand while aboutButton, on this stack, still exists.
    delete popup;
}

QTEST_MAIN(SettingsToolTest)
#include "tst_settingstool.moc"
