/*
 * Implements the file operations on Win32 handles kept as integers, where -1 is both
 * INVALID_HANDLE_VALUE and the mark for closed. Reads and writes carry their own offset and go in
 * pieces of at most 1 MiB, looping until the count is reached. Failed system calls go through
 * fail, which keeps the text of GetLastError and whether it was a refusal of rights. Mode and
 * owner calls succeed without doing anything, so callers can run the same steps on each system;
 * replaceByTemporary carries the file attributes over instead.
 */
#include "platform/SystemFile.h"

#include <QDateTime>
#include <QDir>

#include <windows.h>

namespace site {

namespace {

HANDLE nativeHandle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

std::wstring wide(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

QString systemMessage(DWORD error)
{
    wchar_t *text = nullptr;
    // With ALLOCATE_BUFFER the function stores a buffer's address in text, hence the cast, and
    // LocalFree must release it. Inserts are ignored because no arguments are passed. The trim
    // removes the line break that system messages end with.
    const DWORD size = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString message = size ? QString::fromWCharArray(text, int(size)).trimmed()
                           : QStringLiteral("Windows 错误 %1").arg(error);
    if (text) LocalFree(text);
    return message;
}

bool isRefusal(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_PRIVILEGE_NOT_HELD;
}

} // namespace

SystemFile::~SystemFile()
{
    close();
}

void SystemFile::fail()
{
    // Read before anything else runs, since a later system call may overwrite the last error.
    const DWORD error = GetLastError();
    failWith(systemMessage(error), isRefusal(error));
}

void SystemFile::failWith(const QString &why, bool denied)
{
    m_error = why;
    m_denied = denied;
}

// While this handle is open others may read the file but not write, rename or delete it, so it
// must be closed before replaceByTemporary can move it.
bool SystemFile::createNew(const QString &path)
{
    close();
    // CREATE_NEW never opens what is there, a reparse point included.
    const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        fail();
        return false;
    }
    m_handle = reinterpret_cast<std::intptr_t>(h);
    return true;
}

bool SystemFile::openExisting(const QString &path)
{
    close();
    // The reparse point itself is opened, never what it points at, and then refused.
    const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        fail();
        return false;
    }
    m_handle = reinterpret_cast<std::intptr_t>(h);
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(h, &info)) {
        // fail comes before close here, because closing the handle could replace the error it
        // reads. The two refusals below bring their own text, so their order does not matter.
        fail();
        close();
        return false;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        close();
        failWith(QStringLiteral("它是一个链接（重分析点）"));
        return false;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        close();
        failWith(QStringLiteral("它不是普通文件"));
        return false;
    }
    return true;
}

bool SystemFile::isOpen() const
{
    return m_handle != -1;
}

void SystemFile::close()
{
    if (isOpen()) CloseHandle(nativeHandle(m_handle));
    m_handle = -1;
}

QByteArray SystemFile::readAt(qint64 offset, qint64 count)
{
    QByteArray out(static_cast<qsizetype>(count), Qt::Uninitialized);
    qint64 done = 0;
    while (done < count) {
        OVERLAPPED at = {};
        const qint64 from = offset + done;
        // The 64-bit position is split into two halves: 5368709120 (5 GiB) gives OffsetHigh 1 and
        // Offset 1073741824.
        at.Offset = DWORD(from & 0xFFFFFFFF);
        at.OffsetHigh = DWORD(from >> 32);
        DWORD n = 0;
        // The length parameter is only 32 bits wide, so a larger count must be divided: 2.5 MiB
        // takes three reads.
        const DWORD piece = DWORD(qMin<qint64>(count - done, 1 << 20));
        if (!ReadFile(nativeHandle(m_handle), out.data() + done, piece, &n, &at)) {
            // A read with an explicit offset at or past the end fails with this code instead of
            // returning 0 bytes. It is a normal end, and what was read so far is returned.
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            fail();
            return {};
        }
        if (n == 0) break;
        done += n;
    }
    out.truncate(static_cast<qsizetype>(done));
    return out;
}

qint64 SystemFile::size()
{
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(nativeHandle(m_handle), &size)) {
        fail();
        return -1;
    }
    return size.QuadPart;
}

bool SystemFile::writeAt(qint64 offset, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        OVERLAPPED at = {};
        const qint64 to = offset + done;
        at.Offset = DWORD(to & 0xFFFFFFFF);
        at.OffsetHigh = DWORD(to >> 32);
        DWORD n = 0;
        const DWORD piece = DWORD(qMin<qint64>(bytes.size() - done, 1 << 20));
        // A write that succeeds with 0 bytes also ends the loop, which would otherwise never
        // advance. Pieces already written stay in the file after a failure.
        if (!WriteFile(nativeHandle(m_handle), bytes.constData() + done, piece, &n, &at) ||
            n == 0) {
            fail();
            return false;
        }
        done += n;
    }
    return true;
}

bool SystemFile::setEnd(qint64 size)
{
    // Sets the end directly from the given size, without moving the file pointer there first.
    FILE_END_OF_FILE_INFO end = {};
    end.EndOfFile.QuadPart = size;
    if (SetFileInformationByHandle(nativeHandle(m_handle), FileEndOfFileInfo, &end, sizeof end))
        return true;
    fail();
    return false;
}

bool SystemFile::flushToDisk()
{
    if (FlushFileBuffers(nativeHandle(m_handle))) return true;
    fail();
    return false;
}

bool SystemFile::adoptModeAndOwner(const QString &)
{
    return true;
}

bool SystemFile::restrictToOwner()
{
    return true;
}

bool SystemFile::lockExclusive()
{
    OVERLAPPED whole = {};
    // The range starts at byte 0 and has the greatest length, so it also covers bytes appended
    // later. Without LOCKFILE_FAIL_IMMEDIATELY the call waits for the present holder. Unlike
    // flock, this lock also blocks reads and writes through other handles.
    if (LockFileEx(nativeHandle(m_handle), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
        return true;
    fail();
    return false;
}

ReplaceResult replaceByTemporary(const QString &temporary, const QString &path, QString *why)
{
    const std::wstring from = wide(temporary);
    const std::wstring to = wide(path);
    // The old file's hidden, system, archive and indexing marks go to the new contents first, so
    // the rename keeps them.
    const DWORD old = GetFileAttributesW(to.c_str());
    // No attributes means there is usually no old file, and the rename simply creates the name.
    if (old != INVALID_FILE_ATTRIBUTES) {
        const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        // Only the listed marks pass: a hidden, read-only file hands on hidden but not read-only.
        // A failure here does not stop the rename.
        if (old & kept) SetFileAttributesW(from.c_str(), old & kept);
    }
    // One rename over the old file: a reader, or a kill, sees the old contents or the new ones,
    // never a part. ReplaceFileW would also carry the old file's security over, but it is no
    // single rename everywhere: under Wine a kill inside it left an empty file.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return ReplaceResult::Done;
    // Taken before systemMessage makes system calls of its own.
    const DWORD error = GetLastError();
    if (why) *why = systemMessage(error);
    // Without the right to replace the old file neither file changed.
    return isRefusal(error) ? ReplaceResult::Denied : ReplaceResult::Failed;
}

bool flushFolderOf(const QString &)
{
    // Nothing is left to sync, because MOVEFILE_WRITE_THROUGH makes the move return only once it
    // is on the disk.
    return true;
}

// The pid is ignored and age alone decides: at 59 seconds the writer may be running, at 60 it may
// not. A time stamp in the future gives a negative age and counts as running.
bool writerMayBeRunning(qint64, const QFileInfo &temporary)
{
    // No cheap liveness test: a writer takes milliseconds, so a minute-old one is dead.
    return temporary.lastModified().secsTo(QDateTime::currentDateTime()) < 60;
}

QString cannotCreateAdvice()
{
    return QStringLiteral("请以管理员身份运行一次客户端并保存（右键“以管理员身份运行”），"
                          "或者请管理员先建好这个文件；之后普通用户也能保存。");
}

} // namespace site
