#include "tools/SettingsToolWindow.h"

#include "app/Config.h"
#include "canvas/SkinImage.h"
#include "sources/LiveSource.h"
#include "ui/MainWindow.h"
#include "widgets/ImageButton.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>

#include <algorithm>
#include <iterator>

namespace {

const ImageCanvas::SnapshotMode captureModes[]
    = { ImageCanvas::SNAPSHOT_SINGLE, ImageCanvas::SNAPSHOT_CONTINUOUS };
const quint64 intervalTimes[] = { 1, 2, 3, 4, 5, 10, 20, 30, 60, 120, 180, 240, 300, 600, 1200, 1800, 3600 };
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

ImageButton* popupButton(const QString& text, QWidget* parent, int x, int y)
{
    ImageButton* item = new ImageButton(QStringLiteral("POPUP_BUTTON"), parent, x, y);
    item->setText(text);
    return item;
}

} // namespace

SettingsToolWindow::SettingsToolWindow(ImageButton* toolButton, MainWindow* mainWindow)
    : ToolWindow(SkinImage(QStringLiteral(":/icons/Background/POP_BK_SETTING_MULTILANG.png")), toolButton,
        mainWindow, tr("Setting"))
    , mainWindow(mainWindow)
{
    // Built at every construction so that they carry the current translation.
    const QStringList captureNames = { tr("Single"), tr("Continuous") };
    QStringList intervalNames;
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
    sourceEdit = readOnlyEdit(tr("Diduvade Revuza"), this, 105, 24);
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
    snapshotPathEdit = readOnlyEdit(Config::snapshotPath(), this, 105, 145);
    recordPathEdit = readOnlyEdit(Config::recordPath(), this, 105, 195);

    for (const char* name : resolutionNames) {
        resolutionCombo->addItem(QString::fromLatin1(name));
        recordingResolutionCombo->addItem(QString::fromLatin1(name));
    }
    resolutionCombo->setCurrentIndex(Config::resolutionIndex());
    recordingResolutionCombo->setCurrentIndex(Config::recordingResolutionIndex());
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
    ImageButton* ok = popupButton(tr("OK"), this, 80, 250);
    connect(ok, &ImageButton::clicked, this, &SettingsToolWindow::settingsOk);
    ImageButton* cancel = popupButton(tr("Cancel"), this, 160, 250);
    connect(cancel, &ImageButton::clicked, this, &SettingsToolWindow::close);
}

void SettingsToolWindow::recordingResolutionChanged(int index)
{
    if (index != 2)
        return;
    const QMessageBox::StandardButton answer = QMessageBox::question(this, tr("Question"),
        tr("Using a recording resolution of 1920x1080 may cause low framerate when the PC isn't powerful. "
           "Continue?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        recordingResolutionCombo->setCurrentIndex(1);
}

void SettingsToolWindow::snapshotFileBrowse()
{
    const QString folder
        = QFileDialog::getExistingDirectory(nullptr, QString(), QString(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        snapshotPathEdit->setText(folder);
}

void SettingsToolWindow::recordFileBrowse()
{
    const QString folder
        = QFileDialog::getExistingDirectory(nullptr, QString(), QString(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        recordPathEdit->setText(folder);
}

void SettingsToolWindow::settingsOk()
{
    Config::setSnapshotMode(captureModes[captureCombo->currentIndex()]);
    Config::setSnapshotInterval(intervalTimes[intervalCombo->currentIndex()]);
    Config::setSnapshotPath(snapshotPathEdit->text());
    Config::setRecordPath(recordPathEdit->text());
    LiveSource* live = mainWindow->liveSource();
    Config::setResolutionIndex(resolutionCombo->currentIndex());
    live->setResolution(Config::resolution());
    Config::setRecordingResolutionIndex(recordingResolutionCombo->currentIndex());
    live->setRecordingResolution(Config::recordingResolution());
    close();
}
