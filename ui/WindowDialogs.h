#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// Every question the main window and its controls put to the user, in one place and of one shape,
// so that a test answers them all by replacing these members. modal() gives the real modal dialogs.
struct WindowDialogs
{
    Q_DECLARE_TR_FUNCTIONS(WindowDialogs)

public:
    // An "Error" box with text.
    std::function<void(const QString& text)> showError;
    // An open-file dialog in folder with filter: the picked path, or an empty one.
    std::function<QString(const QString& folder, const QString& filter)> chooseFile;
    std::function<bool()> hasPrinters;
    // True when the user accepts printing on printer.
    std::function<bool(QPrinter* printer)> runPrintDialog;

    // The dialogs open over window, which outlives them.
    static WindowDialogs modal(QWidget* window);
    // Where an open-file dialog for folder starts: the folder, or the nearest one above it that
    // exists, so that the file-name box starts empty.
    static QString startFolder(const QString& folder);
};
