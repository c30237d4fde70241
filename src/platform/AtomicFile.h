#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace site {

// What mode the new file gets.
enum class FileMode {
    OwnerOnly,    // always readable by its owner only (a file that holds a secret)
    KeepExisting, // a file that exists keeps its mode and owner; a new one is owner-only
};

// Replaces a small file in one step: the bytes go to a temporary of our own name beside it
// (readable by the owner only), which is then put in the file's place. A reader sees the old
// file or the new one, never a part. On Windows the file keeps its attributes and security; on
// Unix a KeepExisting file keeps its mode and owner.
//
// Where the folder refuses a new file but the file itself may be written (a standard user at the
// root of C:), the file is rewritten in place instead, after its old bytes were kept in a copy
// under the user's own data folder: a write cut short there is undone by
// restoreInterruptedWrites at the next start. A file that does not exist and may not be created
// is a Failure that names it and says what to do.
//
// Throws Failure when the file cannot be written; the old file then stays as it was.
void replaceFile(const QString &path, const QByteArray &bytes, FileMode mode = FileMode::OwnerOnly);

// Puts back the old bytes of every file among paths whose in-place rewrite was cut short (the
// program was killed, the power failed). Returns the files it restored.
QStringList restoreInterruptedWrites(const QStringList &paths);

// Where the copies of files being rewritten in place are kept: by default "siteclient/kept" in
// the user's own data folder (%LOCALAPPDATA% on Windows). Tests give a folder of their own.
QString keptCopiesFolder();
void setKeptCopiesFolder(const QString &folder);

// Tests: new files in folder are refused as a standard user's are at the root of C:, while the
// files already there may still be written. An empty folder lifts it.
void refuseNewFilesIn(const QString &folder);

// Removes temporaries that a killed or crashed replaceFile left beside path. Temporaries of a
// writer that is still running are kept. Returns how many were removed.
int removeStaleTemporaries(const QString &path);

// The name pattern of those temporaries ("<name>.<process id>.sitetmp").
QString temporaryNameFilter(const QString &path);

} // namespace site
