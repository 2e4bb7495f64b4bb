/*
 * Opens the real file dialog on a path that may not exist and checks where it starts and that its
 * name box is empty. chooseFile blocks in the dialog's own event loop, so a timer set beforehand
 * reads the dialog from inside that loop and cancels it.
 */
#include "ui/WindowDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class tst_WindowDialogs : public QObject
{
    Q_OBJECT

private slots:
    void openDialogStartsInItsFolderWithNoName_data();
    void openDialogStartsInItsFolderWithNoName();
};

void tst_WindowDialogs::openDialogStartsInItsFolderWithNoName_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("shown");
    QTest::newRow("existing folder") << "videos"
                                     << "videos";
    // An empty second column stands for the temporary home folder, the nearest existing folder
    // above the asked one.
    QTest::newRow("folder not made yet") << "missing/videos"
                                         << "";
    QTest::newRow("a file where the folder should be") << "file/videos"
                                                       << "";
}

void tst_WindowDialogs::openDialogStartsInItsFolderWithNoName()
{
    QFETCH(QString, asked);
    QFETCH(QString, shown);
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("videos")));
    // A plain file in the path's way, so file/videos cannot exist as a folder.
    QFile file(home.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QString directory;
    // Stays in place if the timer's code never reads a dialog, which makes the name comparison
    // fail instead of passing on an empty string.
    QString name = QStringLiteral("(dialog not seen)");
    // The real dialog, read and cancelled once it shows.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        directory = dialog->directory().absolutePath();
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name = box ? box->text() : QStringLiteral("(no file-name box)");
        dialog->reject();
    });
    const QString picked = WindowDialogs::modal(nullptr).chooseFile(
        home.filePath(asked), QStringLiteral("All supported media files (*.mp4)"));
    QVERIFY(picked.isEmpty());
    QCOMPARE(name, QString());
    QCOMPARE(directory, QDir::cleanPath(home.filePath(shown)));
}

QTEST_MAIN(tst_WindowDialogs)
#include "tst_windowdialogs.moc"
