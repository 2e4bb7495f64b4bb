#pragma once

#include <QDateTime>
#include <QString>

class QFile;

// Snapshots and recordings are named by the local time they were taken at, to the second:
// yyyy-MM-dd_hh-mm-ss.<suffix>, then _2, _3 and so on for more files of the same second. Plain
// functions over the file system; any thread may call them.
namespace TimestampedFile {

// The n-th name of the second (n from 1), without folder.
QString name(const QDateTime& time, int n, const QString& suffix);

// The first name of the second that no file in the folder has, as a path; for a file its caller
// creates later.
QString firstFreePath(const QString& folder, const QDateTime& time, const QString& suffix);

// Creates and opens for writing the first name of the second no file has, exclusively, so that
// another writer in the same folder and second gets a name of its own. False, with `file` closed,
// when the folder takes no new file.
bool createFirstFree(QFile& file, const QString& folder, const QDateTime& time, const QString& suffix);

} // namespace TimestampedFile
