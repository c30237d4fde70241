#include "platform/WatchedProcess.h"

#include "platform/Failure.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <windows.h>

namespace site::watched {

std::optional<qulonglong> startOf(qint64 pid)
{
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process) return std::nullopt;
    FILETIME created = {}, exited = {}, kernel = {}, user = {};
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE &&
                         GetProcessTimes(process, &created, &exited, &kernel, &user);
    CloseHandle(process);
    if (!running) return std::nullopt;
    return (qulonglong(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

void appendOutputTo(QProcess &process, const QString &logFile)
{
    // A reparse point in the log's place (a link to a file elsewhere) is refused.
    const DWORD attributes =
        GetFileAttributesW(QDir::toNativeSeparators(logFile).toStdWString().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        throw Failure(QStringLiteral("隧道客户端的输出不能写进 %1：它是一个链接或者不是普通文件")
                          .arg(QFileInfo(logFile).fileName()));
    process.setStandardOutputFile(logFile, QIODevice::Append);
    process.setStandardErrorFile(logFile, QIODevice::Append);
}

void startLogKeeper(const QString &, const QString &, qint64)
{
    // The tunnel client runs in a console window of its own on Windows; nothing is watched.
}

} // namespace site::watched
