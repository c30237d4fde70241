/*
 * Implements the file operations on POSIX descriptors, with positioned reads and writes that
 * neither use nor move a shared file position. Both ways of opening close the previous file first,
 * and a handle of -1 means closed. Failed system calls go through fail, which turns errno into the
 * stored message and the denied mark; these stay until the next failure, so they mean something
 * only after a call has reported one. The free functions work on paths instead: they rename a
 * temporary into place, sync its folder and test whether a writer still lives.
 */
#include "platform/SystemFile.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace site {

namespace {

int fd(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

bool isRefusal(int error)
{
    return error == EACCES || error == EPERM;
}

} // namespace

SystemFile::~SystemFile()
{
    close();
}

void SystemFile::fail()
{
    // Call this straight after the failed call: any other library call in between may change
    // errno.
    const int error = errno;
    failWith(QString::fromLocal8Bit(std::strerror(error)), isRefusal(error));
}

void SystemFile::failWith(const QString &why, bool denied)
{
    m_error = why;
    m_denied = denied;
}

bool SystemFile::createNew(const QString &path)
{
    close();
    // O_EXCL makes an existing name an error, a dangling link included. The mode is given at
    // creation, so there is no moment when others could open the file.
    m_handle = ::open(QFile::encodeName(path).constData(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_handle < 0) fail();
    return isOpen();
}

bool SystemFile::openExisting(const QString &path)
{
    close();
    // No blocking on a pipe put where the file was: O_NONBLOCK, and only plain files.
    m_handle = ::open(QFile::encodeName(path).constData(),
                      O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (m_handle < 0) {
        // O_NOFOLLOW reports a link as the last part of the path with ELOOP. It gets its own
        // message and does not count as a refusal of rights.
        if (errno == ELOOP) {
            failWith(QStringLiteral("它是一个链接"));
            return false;
        }
        fail();
        return false;
    }
    struct stat st = {};
    // The check is made on the open descriptor, not the path, so it holds for the very file that
    // is used afterwards.
    if (::fstat(fd(m_handle), &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        failWith(QStringLiteral("它不是普通文件"));
        return false;
    }
    ::fcntl(fd(m_handle), F_SETFL, ::fcntl(fd(m_handle), F_GETFL) & ~O_NONBLOCK);
    return true;
}

bool SystemFile::isOpen() const
{
    return m_handle >= 0;
}

void SystemFile::close()
{
    if (m_handle >= 0) ::close(fd(m_handle));
    m_handle = -1;
}

QByteArray SystemFile::readAt(qint64 offset, qint64 count)
{
    QByteArray out(static_cast<qsizetype>(count), Qt::Uninitialized);
    qint64 done = 0;
    // pread may return less than asked. Reading 100 bytes at offset 40 of a 90-byte file gives 50,
    // then 0, and the result is cut to 50. An error drops what was already read.
    while (done < count) {
        const ssize_t n = ::pread(fd(m_handle), out.data() + done, size_t(count - done),
                                  off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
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
    struct stat st = {};
    if (::fstat(fd(m_handle), &st) != 0) {
        fail();
        return -1;
    }
    return st.st_size;
}

bool SystemFile::writeAt(qint64 offset, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd(m_handle), bytes.constData() + done,
                                   size_t(bytes.size() - done), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for fail to report.
            if (n == 0) errno = ENOSPC;
            fail();
            return false;
        }
        done += n;
    }
    return true;
}

bool SystemFile::setEnd(qint64 size)
{
    if (::ftruncate(fd(m_handle), off_t(size)) == 0) return true;
    fail();
    return false;
}

bool SystemFile::flushToDisk()
{
    if (::fsync(fd(m_handle)) == 0) return true;
    fail();
    return false;
}

bool SystemFile::adoptModeAndOwner(const QString &path)
{
    struct stat old = {};
    if (::stat(QFile::encodeName(path).constData(), &old) != 0) return true; // a new file
    const bool sameOwner = old.st_uid == ::geteuid() && old.st_gid == ::getegid();
    // The owner is changed before the mode, because chown may clear the set-user and set-group
    // bits that fchmod then puts back.
    const bool given = sameOwner || ::fchown(fd(m_handle), old.st_uid, old.st_gid) == 0;
    // Without the right to give it back to its owner the file stays ours, and owner-only.
    if (::fchmod(fd(m_handle), given ? old.st_mode & 07777 : 0600) == 0) return true;
    fail();
    return false;
}

bool SystemFile::restrictToOwner()
{
    struct stat st = {};
    if (::fstat(fd(m_handle), &st) != 0) {
        fail();
        return false;
    }
    // Another user's file keeps its mode: only its owner may change it.
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) == 0) return true;
    // Only the owner's bits are kept: 0644 becomes 0600 and 0755 becomes 0700.
    if (::fchmod(fd(m_handle), st.st_mode & 0700) == 0) return true;
    fail();
    return false;
}

bool SystemFile::lockExclusive()
{
    // Waits until the other holder is done. The lock goes with the open file, so close releases
    // it.
    if (::flock(fd(m_handle), LOCK_EX) == 0) return true;
    fail();
    return false;
}

ReplaceResult replaceByTemporary(const QString &temporary, const QString &path, QString *why)
{
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) ==
        0)
        return ReplaceResult::Done;
    // Saved first, since building the message may change errno.
    const int error = errno;
    if (why) *why = QString::fromLocal8Bit(std::strerror(error));
    return isRefusal(error) ? ReplaceResult::Denied : ReplaceResult::Failed;
}

bool flushFolderOf(const QString &path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    // Syncing a file does not cover its directory entry, so after a rename the folder needs its
    // own sync.
    const bool flushed = ::fsync(folder) == 0;
    ::close(folder);
    return flushed;
}

bool writerMayBeRunning(qint64 pid, const QFileInfo &)
{
    // Signal 0 delivers nothing and only tests the process. EPERM means that it exists but belongs
    // to another user. A reused pid also counts as running.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString cannotCreateAdvice()
{
    return QStringLiteral("请用有权在那个文件夹里建文件的用户（例如 root）运行一次客户端并保存，"
                          "或者请管理员先建好这个文件并让你可以写它。");
}

} // namespace site
