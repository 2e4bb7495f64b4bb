/*
 * Supplies the real message, file and print dialogs as function objects, each opened modally over
 * one window. The file dialog's folder is first passed through startFolder(), which climbs to one
 * that exists.
 */
#include "ui/WindowDialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

// A relative folder is taken from the home directory, not from the working directory.
QString WindowDialogs::startFolder(const QString& folder)
{
    // The file dialog types the last part of a folder that does not exist into its file-name box.
    QString path = QDir::cleanPath(QDir::isAbsolutePath(folder) ? folder : QDir::home().filePath(folder));
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        // The root is its own parent, so this ends the climb when nothing on the way up is a
        // directory.
        if (parent == path)
            return QDir::homePath();
        path = parent;
    }
    return path;
}

WindowDialogs WindowDialogs::modal(QWidget* window)
{
    WindowDialogs dialogs;
    // The functions, and copies of them, hold the bare window pointer and use it at each call.
    dialogs.showError = [window](const QString& text) { QMessageBox::critical(window, tr("Error"), text); };
    dialogs.chooseFile = [window](const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(window, QString(), startFolder(folder), filter);
    };
    dialogs.hasPrinters = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };
    dialogs.runPrintDialog = [window](QPrinter* printer) {
        // Accepting the dialog stores the user's choices in the caller's printer.
        QPrintDialog dialog(printer, window);
        return dialog.exec() == QDialog::Accepted;
    };
    return dialogs;
}
