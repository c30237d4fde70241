#include "platform/AtomicFile.h"

#include "platform/Failure.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace site {

namespace {

const QString kSuffix = QStringLiteral(".sitetmp");

QString temporaryFor(const QString &path)
{
    return path + QLatin1Char('.') + QString::number(QCoreApplication::applicationPid()) + kSuffix;
}

// Whether the writer that owns a temporary may still be at work on it.
bool ownerMayBeRunning(const QFileInfo &temporary)
{
    const QString name = temporary.fileName();
    const QString middle = name.chopped(kSuffix.size());
    bool ok = false;
    const qint64 pid = middle.mid(middle.lastIndexOf(QLatin1Char('.')) + 1).toLongLong(&ok);
    if (!ok || pid <= 0) return false;
    if (pid == QCoreApplication::applicationPid()) return false; // ours, from an earlier failure
#ifdef Q_OS_WIN
    // No cheap liveness test: a writer takes milliseconds, so a minute-old one is dead.
    return temporary.lastModified().secsTo(QDateTime::currentDateTime()) < 60;
#else
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

bool renameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

} // namespace

QString temporaryNameFilter(const QString &path)
{
    return QFileInfo(path).fileName() + QStringLiteral(".*") + kSuffix;
}

int removeStaleTemporaries(const QString &path)
{
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    int removed = 0;
    const QFileInfoList found =
        dir.entryInfoList({temporaryNameFilter(path)}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &t : found) {
        if (!ownerMayBeRunning(t) && QFile::remove(t.absoluteFilePath())) ++removed;
    }
    return removed;
}

void replaceFile(const QString &path, const QByteArray &bytes, FileMode mode)
{
    const QString shown = QDir::toNativeSeparators(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    removeStaleTemporaries(path);
    if (QFileInfo(path).isDir())
        throw Failure(QStringLiteral("无法写入 %1：那里是一个文件夹。").arg(shown));

    const QString temporary = temporaryFor(path);
    QFile::remove(temporary);
    QFile file(temporary);
    // Created owner-only from the start: the tunnel file holds its token in the clear.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Failure(QStringLiteral("无法写入 %1：%2").arg(shown, file.errorString()));
    bool ok = file.write(bytes) == bytes.size() && file.flush();
#ifndef Q_OS_WIN
    // Asked to, the new file takes the old one's mode and owner: the save changes the contents
    // only.
    struct stat old = {};
    if (ok && mode == FileMode::KeepExisting &&
        ::stat(QFile::encodeName(path).constData(), &old) == 0) {
        const bool sameOwner = old.st_uid == ::geteuid() && old.st_gid == ::getegid();
        const bool given = sameOwner || ::fchown(file.handle(), old.st_uid, old.st_gid) == 0;
        // Without the right to give it back to its owner the file stays ours, and owner-only.
        ok = ::fchmod(file.handle(), given ? old.st_mode & 07777 : 0600) == 0;
    }
    ok = ok && ::fsync(file.handle()) == 0;
#else
    Q_UNUSED(mode);
    // The contents reach the disk before the name points at them: a power cut after the rename
    // must not leave an empty file where the old one was.
    ok = ok && FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))) != 0;
#endif
    const QString why = file.errorString();
    file.close();
    if (!ok || !renameOver(temporary, path)) {
        QFile::remove(temporary);
        throw Failure(QStringLiteral("无法写入 %1：%2")
                          .arg(shown, ok ? QStringLiteral("不能替换旧文件") : why));
    }
}

} // namespace site
