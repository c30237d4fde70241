#pragma once

#include <QByteArray>
#include <QString>

namespace site {

// What mode the new file gets.
enum class FileMode {
    OwnerOnly,    // always readable by its owner only (a file that holds a secret)
    KeepExisting, // a file that exists keeps its mode and owner; a new one is owner-only
};

// Replaces a small file in one step: the bytes go to a temporary of our own name beside it
// (readable by the owner only), which is then renamed over the file. A reader sees the old file
// or the new one, never a part. Throws Failure when the file cannot be written; the old file then
// stays as it was.
void replaceFile(const QString &path, const QByteArray &bytes, FileMode mode = FileMode::OwnerOnly);

// Removes temporaries that a killed or crashed replaceFile left beside path. Temporaries of a
// writer that is still running are kept. Returns how many were removed.
int removeStaleTemporaries(const QString &path);

// The name pattern of those temporaries ("<name>.<process id>.sitetmp").
QString temporaryNameFilter(const QString &path);

} // namespace site
