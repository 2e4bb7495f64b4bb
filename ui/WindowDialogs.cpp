#include "ui/WindowDialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

WindowDialogs WindowDialogs::modal(QWidget* window)
{
    WindowDialogs dialogs;
    dialogs.showError = [window](const QString& text) { QMessageBox::critical(window, tr("Error"), text); };
    dialogs.chooseFile = [window](const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(window, QString(), folder, filter);
    };
    dialogs.hasPrinters = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };
    dialogs.runPrintDialog = [window](QPrinter* printer) {
        QPrintDialog dialog(printer, window);
        return dialog.exec() == QDialog::Accepted;
    };
    return dialogs;
}
