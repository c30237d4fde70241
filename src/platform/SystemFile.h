#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <cstdint>

namespace site {

// The file operations whose rules differ between systems, each system in a file of its own
// (SystemFile_unix.cpp, SystemFile_win.cpp). Used by the atomic file and the tunnel client's log;
// nothing here ever follows a link.
class SystemFile
{
public:
    SystemFile() = default;
    ~SystemFile();
    SystemFile(const SystemFile &) = delete;
    SystemFile &operator=(const SystemFile &) = delete;

    // A new file that only this user may read and write; fails when the name exists, also as a
    // link.
    bool createNew(const QString &path);
    // An existing plain file, for reading and writing; a link or a reparse point is refused.
    bool openExisting(const QString &path);
    bool isOpen() const;
    void close();

    // Reads up to count bytes from offset; the empty array at the end or on failure.
    QByteArray readAt(qint64 offset, qint64 count);
    qint64 size();
    // Writes all bytes at offset.
    bool writeAt(qint64 offset, const QByteArray &bytes);
    // The file ends after size bytes.
    bool setEnd(qint64 size);
    // The contents are on the disk, not only in the system's cache.
    bool flushToDisk();
    // Takes the mode and owner of the file at path (Unix); where the owner cannot be given back
    // the file stays owner-only. Windows: nothing (the replace itself keeps them).
    bool adoptModeAndOwner(const QString &path);
    // Owner-only, when this user owns it (Unix); Windows: nothing.
    bool restrictToOwner();
    // Waits for the one lock on the file that the writers of a log share.
    bool lockExclusive();

    // The last failure was a refusal of rights (not a missing file, a full disk ...).
    bool denied() const { return m_denied; }
    QString errorString() const { return m_error; }

private:
    void fail();
    void failWith(const QString &why, bool denied = false);

    std::intptr_t m_handle = -1;
    bool m_denied = false;
    QString m_error;
};

enum class ReplaceResult { Done, Denied, Failed };

// Puts the file temporary in the place of path in one step: one rename. Windows carries the
// replaced file's hidden, system and archive marks over first; Unix (the temporary took mode and
// owner before). *why gets the system's reason on failure.
ReplaceResult replaceByTemporary(const QString &temporary, const QString &path, QString *why);

// The folder's list of names is on the disk: a file renamed into it is found after a power cut.
// Windows: nothing to do (a rename through MoveFileExW is written through).
bool flushFolderOf(const QString &path);

// Whether the writer that owns the temporary may still be at work on it.
bool writerMayBeRunning(qint64 pid, const QFileInfo &temporary);

// What a user who may not create the file should do, in the system's words.
QString cannotCreateAdvice();

} // namespace site
