/*
 * Builds the settings popup from Config and the live source, and applies the choices together when
 * OK is clicked. The constructor keeps copies of the camera list, the open camera and its sizes,
 * and fills the lists in the order of those copies and of the tables here, so settingsOk can turn
 * a list index back into a value. The extra rows are counted before a widget exists, because the
 * background's height depends on them. The browse slots change only members, so Cancel leaves
 * Config and the live source alone.
 */
#include "tools/SettingsToolWindow.h"

#include "app/Config.h"
#include "canvas/SkinImage.h"
#include "sources/LiveSource.h"
#include "tools/ToolHost.h"
#include "widgets/ImageButton.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QSpinBox>

#include <algorithm>
#include <iterator>

namespace {

// Same order as the names put into the capture list, since settingsOk uses the list's index here.
const ImageCanvas::SnapshotMode captureModes[]
    = { ImageCanvas::SNAPSHOT_SINGLE, ImageCanvas::SNAPSHOT_CONTINUOUS };
// In seconds. The interval list gets one entry per element, so its index is an index into this
// table.
const quint64 intervalTimes[] = { 1, 2, 3, 4, 5, 10, 20, 30, 60, 120, 180, 240, 300, 600, 1200, 1800, 3600 };
// Shown when the camera reports no sizes. The order matters: recordingResolutionChanged relies on
// index 2 being 1920 x 1080 and index 1 being 1280 x 720.
const char* const resolutionNames[] = { "XGA 1024 x 768", "HD 1280 x 720", "FHD 1920 x 1080" };

// The first index whose entry equals value; the first item when none does.
template<typename T, typename V, int N> int firstIndexOf(const T (&table)[N], V value)
{
    const auto entry
        = std::find_if(std::begin(table), std::end(table), [value](T item) { return item == value; });
    return entry == std::end(table) ? 0 : int(entry - std::begin(table));
}

QLabel* label(const QString& text, QWidget* parent, int x, int y)
{
    QLabel* item = new QLabel(text, parent);
    item->move(x, y);
    return item;
}

QComboBox* comboBox(QWidget* parent, int x, int y)
{
    QComboBox* item = new QComboBox(parent);
    item->setGeometry(x, y, 164, 26);
    return item;
}

QLineEdit* readOnlyEdit(const QString& text, QWidget* parent, int x, int y)
{
    QLineEdit* item = new QLineEdit(text, parent);
    item->setReadOnly(true);
    item->move(x, y);
    return item;
}

// The field is narrow and a folder's name is at its end: the middle gives way, the tooltip has it all.
void showFolder(QLineEdit* field, const QString& folder)
{
    // The style sheet's font must be in force before the text is measured.
    field->ensurePolished();
    const int room = field->width() - 12;
    // The field now holds shortened text, so the full path has to be kept elsewhere: settingsOk
    // saves the folder members, never what the field shows.
    field->setText(field->fontMetrics().elidedText(folder, Qt::ElideMiddle, room));
    field->setToolTip(folder);
    // Shows the text from its beginning instead of scrolled to its end.
    field->setCursorPosition(0);
}

ImageButton* popupButton(const QString& text, QWidget* parent, int x, int y)
{
    ImageButton* item = new ImageButton(QStringLiteral("POPUP_BUTTON"), parent, x, y);
    item->setText(text);
    return item;
}

constexpr int rowHeight = 24;
constexpr int pictureTop = 245; // below the record folder's browse button
// Where the buttons stand without extra rows. Each row pushes them down by rowHeight: three rows
// put them at 250 + 72 = 322.
constexpr int buttonRowY = 250;
constexpr int noValue = PictureControl::KindCount;

// The picture-control rows: a mode and the value it fixes, or the power line on its own.
struct RowKinds
{
    int mode;
    int value;
};
// The order here is the order on screen.
constexpr RowKinds rowKinds[] = {
    { PictureControl::FocusAuto, noValue },
    { PictureControl::ExposureAuto, PictureControl::ExposureTime },
    { PictureControl::WhiteBalanceAuto, PictureControl::WhiteBalanceTemperature },
    { PictureControl::PowerLineFrequency, noValue },
};

// The size test also answers for an empty list, which is what openCameraControls returns without a
// live source, so no kind is looked up in it.
bool offered(const PictureControls& controls, int kind)
{
    return kind < controls.size() && controls[kind].offered;
}

// Must apply the same condition as addPictureRows. The background is sized from this count and the
// buttons are placed by the other, so a difference would set them apart.
int pictureRowCount(const PictureControls& controls)
{
    int rows = 0;
    // Each test adds 0 or 1, so a mode and its value on one line count once.
    for (const RowKinds& row : rowKinds)
        rows += offered(controls, row.mode) || offered(controls, row.value);
    return rows;
}

// Usable before the window's members exist, as the base class needs the row count for its
// background.
PictureControls openCameraControls(ToolHost* host)
{
    LiveSource* live = host ? host->liveSource() : nullptr;
    return live ? live->pictureControls() : PictureControls();
}

// The background grown by `extra` pixels: rows of its plain lower part repeated above the button bar.
QImage background(int extra)
{
    const SkinImage skin(QStringLiteral(":/icons/Background/POP_BK_SETTING_MULTILANG.png"));
    if (extra <= 0)
        return skin;
    QImage image = skin.image();
    const qreal ratio = image.devicePixelRatio();
    // With the ratio at 1 the painter works in plain image pixels; the real ratio is put back on
    // the result.
    image.setDevicePixelRatio(1);
    // These turn the logical measures into image pixels: at a ratio of 2 the cut lies at 472, a
    // strip is 20 high and 48 extra rows become 96.
    const int split = int(236 * ratio);
    const int strip = int(10 * ratio);
    const int added = int(extra * ratio);
    QImage tall(image.width(), image.height() + added, image.format());
    QPainter painter(&tall);
    // The new image's memory is not initialised, so pixels are copied with their alpha instead of
    // being blended over it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image, 0, 0, image.width(), split);
    // Repeats the strip just above the cut. For 48 added pixels at ratio 1 it is drawn at 0, 10,
    // 20, 30 and 40, the last time only 8 high so that it ends at the lower part.
    for (int y = 0; y < added; y += strip)
        painter.drawImage(0, split + y, image, 0, split - strip, image.width(), std::min(strip, added - y));
    painter.drawImage(0, split + added, image, 0, split, image.width(), image.height() - split);
    painter.end();
    tall.setDevicePixelRatio(ratio);
    return tall;
}

// Compares by the sum of the width and height differences. For 1024 x 768, 1280 x 720 is 256 + 48
// = 304 away and 640 x 480 is 384 + 288 = 672 away, so the former wins. On a tie the earlier entry
// stays, and an empty list gives 0 without being read.
int nearestIndex(const QList<QSize>& sizes, QSize size)
{
    int best = 0;
    const auto distance = [size](QSize s) {
        return std::abs(s.width() - size.width()) + std::abs(s.height() - size.height());
    };
    for (int i = 1; i < sizes.size(); ++i) {
        if (distance(sizes[i]) < distance(sizes[best]))
            best = i;
    }
    return best;
}

// The label of the presentation screen and its list below it: offered only with a second screen.
int presentationRowCount()
{
    return QGuiApplication::screens().size() > 1 ? 2 : 0;
}

} // namespace

// The base class is initialised first and needs the finished background, so the rows are counted
// through free functions that ask the host, not through members.
SettingsToolWindow::SettingsToolWindow(ImageButton* toolButton, ToolHost* host)
    : ToolWindow(background((pictureRowCount(openCameraControls(host)) + presentationRowCount()) * rowHeight),
        toolButton, host->hostWidget(), tr("Setting"))
    , host(host)
{
    LiveSource* live = host->liveSource();
    const PictureControls controls = live->pictureControls();
    // Kept for the life of the window: the lists are filled from these copies, and their indices
    // stay meaningful even if the live source changes meanwhile.
    cameraList = live->cameras();
    openCamera = live->camera();
    cameraSizes = live->cameraSizes();

    // Built at every construction so that they carry the current translation.
    const QStringList captureNames = { tr("Single"), tr("Continuous") };
    QStringList intervalNames;
    // Seconds below 60 stay as they are, 120 becomes 2 minutes and 3600 becomes 1 hour. The
    // divisions leave no remainder for the values in the table.
    for (quint64 seconds : intervalTimes) {
        if (seconds < 60)
            intervalNames << QString::number(seconds) + QLatin1Char(' ') + tr("sec");
        else if (seconds < 3600)
            intervalNames << QString::number(seconds / 60) + QLatin1Char(' ') + tr("min");
        else
            intervalNames << QString::number(seconds / 3600) + QLatin1Char(' ') + tr("hr");
    }

    setStyleSheet(QStringLiteral("QLabel { font-family: Arial; font-size: ") + QStringLiteral("14")
        + QStringLiteral("px; color: gray; }QLineEdit { width: 124px; } QComboBox { width: 124px; } "));

    label(tr("Source"), this, 8, 24);
    if (cameraList.size() > 1) {
        cameraCombo = comboBox(this, 100, 21);
        for (const CameraInfo& camera : cameraList) {
            QString name = camera.name;
            // A camera without a product name goes by its USB ids, as lsusb shows them.
            if (name.isEmpty())
                name = QStringLiteral("%1:%2")
                           .arg(camera.vendor, 4, 16, QLatin1Char('0'))
                           .arg(camera.product, 4, 16, QLatin1Char('0'));
            // Counts the camera itself, hence more than one. The reported names are compared, so
            // two nameless cameras both get the suffix even when their USB ids differ.
            const bool shared = std::count_if(cameraList.begin(), cameraList.end(),
                                    [&](const CameraInfo& other) { return other.name == camera.name; })
                > 1;
            // Equal names are told apart by bus and device number, as lsusb shows them too.
            if (shared)
                name = QStringLiteral("%1 [%2:%3]").arg(name).arg(camera.bus).arg(camera.address);
            // The key travels with the entry; both the preselection below and settingsOk go by it,
            // not by the shown name.
            cameraCombo->addItem(name, camera.key());
        }
        const QString current = openCamera.isValid() ? openCamera.key() : Config::preferredCamera();
        // findData returns -1 when the wanted camera is not connected, and the first one is
        // selected instead.
        cameraCombo->setCurrentIndex(std::max(0, cameraCombo->findData(current)));
        sourceEdit = nullptr;
    } else {
        sourceEdit = readOnlyEdit(tr("Diduvade Revuza"), this, 105, 24);
    }
    label(tr("Resolution"), this, 8, 48);
    label(tr("Recording"), this, 8, 72);
    resolutionCombo = comboBox(this, 100, 45);
    recordingResolutionCombo = comboBox(this, 100, 69);
    label(tr("Capture"), this, 8, 96);
    label(tr("Time"), this, 8, 120);
    captureCombo = comboBox(this, 100, 93);
    intervalCombo = comboBox(this, 100, 117);
    label(tr("Save as"), this, 8, 145);
    // These two catalogues word the folder row apart from the resolution row.
    const QString locale = QLocale::system().name();
    const bool ownFolderText = locale == QLatin1String("ja_JP") || locale == QLatin1String("ru_RU");
    label(ownFolderText ? tr("RecordingSave") : tr("Recording"), this, 8, 195);
    // These members hold the folders to be saved; the two fields only display them.
    snapshotFolder = Config::snapshotPath();
    recordFolder = Config::recordPath();
    snapshotPathEdit = readOnlyEdit(QString(), this, 105, 145);
    recordPathEdit = readOnlyEdit(QString(), this, 105, 195);
    showFolder(snapshotPathEdit, snapshotFolder);
    showFolder(recordPathEdit, recordFolder);

    // Two ways to list sizes: without sizes from the camera both lists use the fixed table and the
    // indices stored in Config; otherwise they use the camera's own sizes, with the entry nearest
    // to the one in use selected.
    if (cameraSizes.isEmpty()) {
        for (const char* name : resolutionNames) {
            resolutionCombo->addItem(QString::fromLatin1(name));
            recordingResolutionCombo->addItem(QString::fromLatin1(name));
        }
        resolutionCombo->setCurrentIndex(Config::resolutionIndex());
        recordingResolutionCombo->setCurrentIndex(Config::recordingResolutionIndex());
    } else {
        for (QSize size : cameraSizes) {
            const QString name = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
            resolutionCombo->addItem(name);
            recordingResolutionCombo->addItem(name);
        }
        resolutionCombo->setCurrentIndex(nearestIndex(cameraSizes, live->resolution()));
        recordingResolutionCombo->setCurrentIndex(nearestIndex(cameraSizes, live->recordingResolution()));
    }
    // Only now, so that the stored value never asks the question.
    connect(recordingResolutionCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &SettingsToolWindow::recordingResolutionChanged);

    captureCombo->addItems(captureNames);
    // The store may hold any number here; it is compared as one, never held as the enumeration.
    captureCombo->setCurrentIndex(firstIndexOf(captureModes, int(Config::snapshotMode())));
    intervalCombo->addItems(intervalNames);
    intervalCombo->setCurrentIndex(firstIndexOf(intervalTimes, Config::snapshotInterval()));

    ImageButton* snapshotBrowse = popupButton(tr("Browse"), this, 160, 168);
    connect(snapshotBrowse, &ImageButton::clicked, this, &SettingsToolWindow::snapshotFileBrowse);
    ImageButton* recordBrowse = popupButton(tr("Browse"), this, 160, 217);
    connect(recordBrowse, &ImageButton::clicked, this, &SettingsToolWindow::recordFileBrowse);
    // From here on rows counts what has been placed, so each block starts below the last. With
    // four picture rows the screen label stands at 245 + 96 = 341, its list at 341 + 24 - 3 = 362
    // and the buttons at 250 + 144 = 394.
    int rows = addPictureRows(controls, pictureTop);
    if (presentationRowCount() > 0) {
        const int y = pictureTop + rows * rowHeight;
        label(tr("Presentation screen"), this, 8, y);
        presentationCombo = comboBox(this, 100, y + rowHeight - 3);
        presentationCombo->addItems({ tr("This screen"), tr("The other screen") });
        presentationCombo->setCurrentIndex(Config::presentOnOtherScreen() ? 1 : 0);
        rows += presentationRowCount();
    }
    const int extra = rows * rowHeight;
    ImageButton* ok = popupButton(tr("OK"), this, 80, buttonRowY + extra);
    connect(ok, &ImageButton::clicked, this, &SettingsToolWindow::settingsOk);
    ImageButton* cancel = popupButton(tr("Cancel"), this, 160, buttonRowY + extra);
    // Closes without passing through settingsOk, so nothing chosen is stored.
    connect(cancel, &ImageButton::clicked, this, &SettingsToolWindow::close);
}

// Only the rows the camera offers, each with the camera's range; returns how many.
int SettingsToolWindow::addPictureRows(const PictureControls& controls, int top)
{
    int rows = 0;
    for (const RowKinds& kinds : rowKinds) {
        const bool modeOffered = offered(controls, kinds.mode);
        const bool valueOffered = offered(controls, kinds.value);
        if (!modeOffered && !valueOffered)
            continue;
        // Rows are placed by the number shown, not by their place in the table, so a control the
        // camera lacks leaves no gap.
        const int y = top + rows * rowHeight;
        ++rows;
        if (kinds.mode == PictureControl::PowerLineFrequency) {
            label(tr("Power line"), this, 8, y);
            powerLineCombo = comboBox(this, 100, y - 3);
            const PictureControl& control = controls[kinds.mode];
            // The index in the list is not the control's value, so each entry carries its value as
            // data.
            const QList<QPair<QString, int>> choices
                = { { QStringLiteral("50 Hz"), 1 }, { QStringLiteral("60 Hz"), 2 }, { tr("Off"), 0 } };
            for (const auto& choice : choices) {
                // Keeps only choices in the camera's range: with a range of 0 to 1 the list has 50
                // Hz and Off, but not 60 Hz.
                if (choice.second >= control.min && choice.second <= control.max)
                    powerLineCombo->addItem(choice.first, choice.second);
            }
            powerLineCombo->setCurrentIndex(std::max(0, powerLineCombo->findData(control.value)));
            continue;
        }
        PictureRow row;
        row.modeKind = PictureControl::Kind(kinds.mode);
        // May be noValue, which is no real control. It is never written, because
        // writePictureControls first asks for a value field and such a row has none.
        row.valueKind = PictureControl::Kind(kinds.value);
        const bool focus = kinds.mode == PictureControl::FocusAuto;
        label(focus                                          ? tr("Focus")
                : kinds.mode == PictureControl::ExposureAuto ? tr("Exposure")
                                                             : tr("White balance"),
            this, 8, y);
        if (modeOffered) {
            row.mode = comboBox(this, 100, y - 3);
            row.mode->addItems({ tr("Auto"), focus ? tr("Locked") : tr("Fixed") });
            // A nonzero mode value means automatic and selects entry 0. writePictureControls turns
            // this round, writing 1 for entry 0 and 0 for entry 1.
            row.mode->setCurrentIndex(controls[kinds.mode].value ? 0 : 1);
            // Makes room for the number field: the list ends at 100 + 82 = 182, and the field runs
            // from 184 to 264, where a full-width one of 164 would end too.
            if (valueOffered)
                row.mode->resize(82, row.mode->height());
        }
        if (valueOffered) {
            const PictureControl& control = controls[kinds.value];
            row.value = new QSpinBox(this);
            row.value->setGeometry(modeOffered ? 184 : 100, y - 3, modeOffered ? 80 : 164, 26);
            // The range goes before the value, since a spin box clamps what it is given and would
            // cut a large value to its default maximum of 99.
            row.value->setRange(control.min, control.max);
            // A step of 0 would leave the arrows without effect.
            row.value->setSingleStep(std::max(control.step, 1));
            row.value->setValue(control.value);
            if (kinds.value == PictureControl::WhiteBalanceTemperature)
                row.value->setSuffix(QStringLiteral(" K"));
            if (row.mode) {
                // The value counts only while the mode fixes it.
                const auto follow = [value = row.value](int index) { value->setEnabled(index == 1); };
                // Called once by hand, because the mode was selected before the connection
                // existed. The spin box is the connection's context, so the link ends with it.
                follow(row.mode->currentIndex());
                connect(row.mode, QOverload<int>::of(&QComboBox::currentIndexChanged), row.value, follow);
            }
        }
        pictureRows.append(row);
    }
    return rows;
}

// Needs a valid open camera, which settingsOk checks, because each setting is stored under that
// camera's key as well as sent to the live source.
void SettingsToolWindow::writePictureControls()
{
    LiveSource* live = host->liveSource();
    const QString key = openCamera.key();
    const auto write = [&](PictureControl::Kind kind, int value) {
        Config::setPictureControl(key, kind, value);
        live->setPictureControl(kind, value);
    };
    for (const PictureRow& row : pictureRows) {
        // A row without a mode list has nothing that could be automatic, so its value always
        // counts as fixed.
        const bool fixed = !row.mode || row.mode->currentIndex() == 1;
        // The mode goes before the value, so the source is told to leave automatic before it gets
        // the fixed number. In automatic mode the value is not written at all.
        if (row.mode)
            write(row.modeKind, fixed ? 0 : 1);
        if (row.value && fixed)
            write(row.valueKind, row.value->value());
    }
    if (powerLineCombo)
        write(PictureControl::PowerLineFrequency, powerLineCombo->currentData().toInt());
}

// Both resolution lists were filled from cameraSizes in order. An index outside it, such as -1 for
// no selection, gives an invalid size.
QSize SettingsToolWindow::cameraSize(const QComboBox* list) const
{
    return cameraSizes.value(list->currentIndex());
}

void SettingsToolWindow::recordingResolutionChanged(int index)
{
    if (!cameraSizes.isEmpty()) {
        const QSize size = cameraSizes.value(index);
        // Asks only when both sides reach 1920 x 1080: 1920 x 1200 asks, 1600 x 1200 does not.
        if (size.width() < 1920 || size.height() < 1080)
            return;
    } else if (index != 2) {
        return;
    }
    QMessageBox box(QMessageBox::Question, tr("Question"),
        tr("Using a recording resolution of 1920x1080 may cause low framerate when the PC isn't powerful. "
           "Continue?"),
        QMessageBox::Yes | QMessageBox::No, this);
    // The window's grey labels suit its dark skin, not the box's light one.
    box.setStyleSheet(QStringLiteral("QLabel { color: palette(window-text); }"));
    // Anything but Yes falls back to 1280 x 720 or the camera's nearest size. Changing the index
    // runs this slot again; with the fixed table it returns at once, as 1 is not 2.
    if (box.exec() != QMessageBox::Yes)
        recordingResolutionCombo->setCurrentIndex(
            cameraSizes.isEmpty() ? 1 : nearestIndex(cameraSizes, QSize(1280, 720)));
}

void SettingsToolWindow::snapshotFileBrowse()
{
    const QString folder
        = QFileDialog::getExistingDirectory(nullptr, QString(), QString(), QFileDialog::ShowDirsOnly);
    // A cancelled dialog gives an empty string, and the earlier folder stays. The choice reaches
    // Config only with OK.
    if (!folder.isEmpty()) {
        snapshotFolder = folder;
        showFolder(snapshotPathEdit, folder);
    }
}

void SettingsToolWindow::recordFileBrowse()
{
    const QString folder
        = QFileDialog::getExistingDirectory(nullptr, QString(), QString(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty()) {
        recordFolder = folder;
        showFolder(recordPathEdit, folder);
    }
}

void SettingsToolWindow::settingsOk()
{
    // The lists are not editable and were filled one entry per table element, so their index is a
    // valid table index.
    Config::setSnapshotMode(captureModes[captureCombo->currentIndex()]);
    Config::setSnapshotInterval(intervalTimes[intervalCombo->currentIndex()]);
    Config::setSnapshotPath(snapshotFolder);
    Config::setRecordPath(recordFolder);
    LiveSource* live = host->liveSource();
    if (cameraSizes.isEmpty()) {
        // The index is stored first, because the size handed to the live source is then read back
        // from Config.
        Config::setResolutionIndex(resolutionCombo->currentIndex());
        live->setResolution(Config::resolution());
        Config::setRecordingResolutionIndex(recordingResolutionCombo->currentIndex());
        live->setRecordingResolution(Config::recordingResolution());
    } else {
        // Another camera's sizes are its own; the table's index stays the document camera's.
        Config::setCameraResolution(openCamera.key(), cameraSize(resolutionCombo));
        live->setResolution(cameraSize(resolutionCombo));
        Config::setCameraRecordingResolution(openCamera.key(), cameraSize(recordingResolutionCombo));
        live->setRecordingResolution(cameraSize(recordingResolutionCombo));
    }
    // Comes before the camera switch below, while the controls on screen still belong to the open
    // camera.
    if (openCamera.isValid())
        writePictureControls();
    if (presentationCombo)
        Config::setPresentOnOtherScreen(presentationCombo->currentIndex() == 1);
    // Last, since choosing another camera closes the open one.
    if (cameraCombo) {
        const QString key = cameraCombo->currentData().toString();
        Config::setPreferredCamera(key);
        live->setPreferredCamera(key);
    }
    close();
}
