#include "platform/WatchedProcess.h"

#include "platform/Failure.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace site::watched {

std::optional<qulonglong> startOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold anything; after it come the state and, 19
    // fields on, the start time (clock ticks after boot). A zombie has ended.
    const qsizetype paren = line.lastIndexOf(')');
    if (paren < 0) return std::nullopt;
    const QList<QByteArray> fields = line.mid(paren + 2).split(' ');
    if (fields.size() < 20 || fields.at(0) == "Z" || fields.at(0) == "X") return std::nullopt;
    bool ok = false;
    const qulonglong start = fields.at(19).toULongLong(&ok);
    if (!ok) return std::nullopt;
    return start;
}

void appendOutputTo(QProcess &process, const QString &logFile)
{
    // Opened here rather than by name in the child: a link in the log's place is refused, not
    // followed to a file elsewhere.
    const int log = ::open(QFile::encodeName(logFile).constData(),
                           O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                           0600);
    struct stat st = {};
    if (log < 0 || ::fstat(log, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        if (log >= 0) ::close(log);
        const QString why = log >= 0 || error == ELOOP
                                ? QStringLiteral("它是一个链接或者不是普通文件")
                                : QString::fromLocal8Bit(std::strerror(error));
        throw Failure(QStringLiteral("隧道客户端的输出不能写进 %1：%2")
                          .arg(QFileInfo(logFile).fileName(), why));
    }
    ::fcntl(log, F_SETFL, O_APPEND);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // In the child, before the program starts: both streams go to the log.
    process.setChildProcessModifier([log] {
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
    });
    // The parent's copy goes once the child has its own.
    QObject::connect(&process, &QProcess::started, &process, [log] { ::close(log); });
    QObject::connect(&process, &QProcess::errorOccurred, &process, [log](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) ::close(log);
    });
}

void startLogKeeper(const QString &program, const QString &logFile, qint64 pid)
{
    if (program.isEmpty()) return;
    QProcess keeper;
    keeper.setProgram(program);
    keeper.setArguments({QStringLiteral("--keep-log"), QFileInfo(logFile).absoluteFilePath(),
                         QStringLiteral("--while-pid"), QString::number(pid)});
    keeper.setStandardInputFile(QProcess::nullDevice());
    keeper.setStandardOutputFile(QProcess::nullDevice());
    keeper.setStandardErrorFile(QProcess::nullDevice());
    keeper.startDetached(); // the client is going away: there is nobody to tell of a failure
}

} // namespace site::watched
