#include "platform/WatchedProcess.h"

#include "platform/Failure.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/file.h>
#endif

namespace site {

namespace {

// When the process pid started (clock ticks after boot), or nothing when it does not run; a
// zombie has ended. Another process that gets the same pid later has another start.
std::optional<qulonglong> startOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold anything; after it come the state and, 19
    // fields on, the start time.
    const qsizetype paren = line.lastIndexOf(')');
    if (paren < 0) return std::nullopt;
    const QList<QByteArray> fields = line.mid(paren + 2).split(' ');
    if (fields.size() < 20 || fields.at(0) == "Z" || fields.at(0) == "X") return std::nullopt;
    bool ok = false;
    const qulonglong start = fields.at(19).toULongLong(&ok);
    if (!ok) return std::nullopt;
    return start;
}

// Nobody reads the log once its watcher is gone: the keeper bounds it while the child runs.
void startLogKeeper(const QString &program, const QString &logFile, qint64 pid)
{
#ifdef Q_OS_WIN
    Q_UNUSED(program);
    Q_UNUSED(logFile);
    Q_UNUSED(pid);
#else
    if (program.isEmpty()) return;
    QProcess keeper;
    keeper.setProgram(program);
    keeper.setArguments({QStringLiteral("--keep-log"), QFileInfo(logFile).absoluteFilePath(),
                         QStringLiteral("--while-pid"), QString::number(pid)});
    keeper.setStandardInputFile(QProcess::nullDevice());
    keeper.setStandardOutputFile(QProcess::nullDevice());
    keeper.setStandardErrorFile(QProcess::nullDevice());
    keeper.startDetached(); // the client is going away: there is nobody to tell of a failure
#endif
}

} // namespace

WatchedProcess::WatchedProcess(QObject *parent) : QObject(parent)
{
    m_poll.setInterval(200);
    connect(&m_poll, &QTimer::timeout, this, &WatchedProcess::readLog);
}

WatchedProcess::~WatchedProcess()
{
    if (!isRunning()) {
        delete m_process;
        return;
    }
    // QProcess kills its child when it is destroyed; the tunnel is a service for the site and
    // stays up when the client exits, so the running process object is left behind on purpose
    // until its child ends.
    m_process->disconnect(this);
    m_process->setParent(nullptr);
    connect(m_process, &QProcess::finished, m_process, &QObject::deleteLater);
    startLogKeeper(m_logKeeper, m_logFile, m_process->processId());
}

bool WatchedProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 WatchedProcess::processId() const
{
    return isRunning() ? m_process->processId() : 0;
}

void WatchedProcess::start(const QString &program, const QStringList &arguments,
                           const QString &logFile)
{
    if (isRunning()) return;
    delete m_process;
    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setStandardOutputFile(logFile, QIODevice::Append);
    m_process->setStandardErrorFile(logFile, QIODevice::Append);
    m_process->setStandardInputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { onFinished(code, int(status)); });

    m_logFile = logFile;
    rotateLog(logFile);
    m_offset = QFileInfo(logFile).size();
    m_partial.clear();
    m_lineCut = false;
    m_lines.clear();
    m_chars = 0;
    m_exitCode.reset();
    m_crashed = false;
    m_process->start();
    if (!m_process->waitForStarted(5000)) {
        const QString why = m_process->errorString();
        delete m_process;
        m_process = nullptr;
        throw Failure(QStringLiteral("无法启动程序“%1”：%2").arg(program, why));
    }
    m_started = true;
    m_poll.start();
    emit changed();
}

void WatchedProcess::readLog()
{
    QFile f(m_logFile);
    if (!f.open(QIODevice::ReadOnly)) return;
    const qint64 size = f.size();
    if (size < m_offset) m_offset = 0; // truncated by someone else
    // Only the tail is shown: what would scroll out anyway is skipped unread, so a flood of
    // output costs one bounded read per poll.
    if (size - m_offset > kReadBytes) {
        m_offset = size - kReadBytes;
        m_partial = QByteArray("\xE2\x80\xA6"); // …: the line's start was skipped
        m_lineCut = false;
    }
    if (!f.seek(m_offset)) return;
    bool added = false;
    while (m_offset < size) {
        const QByteArray chunk = f.read(qMin<qint64>(kChunkBytes, size - m_offset));
        if (chunk.isEmpty()) break;
        m_offset += chunk.size();
        added = take(chunk) || added;
    }
    f.close();
    if (size > kLogBytes && rotateLog(m_logFile)) m_offset = 0;
    if (added) emit changed();
}

bool WatchedProcess::take(const QByteArray &chunk)
{
    bool added = false;
    qsizetype from = 0;
    while (from < chunk.size()) {
        const qsizetype newline = chunk.indexOf('\n', from);
        const qsizetype end = newline < 0 ? chunk.size() : newline;
        // A line longer than is shown keeps its start; the rest is dropped as it comes.
        const qsizetype room = qMax<qsizetype>(0, kLineChars - m_partial.size());
        m_partial.append(chunk.constData() + from, qMin(room, end - from));
        if (end - from > room) m_lineCut = true;
        if (newline < 0) break;
        endLine();
        added = true;
        from = newline + 1;
    }
    return added;
}

void WatchedProcess::endLine()
{
    if (m_partial.endsWith('\r')) m_partial.chop(1);
    QString line = QString::fromUtf8(m_partial).left(kLineChars);
    if (m_lineCut) line += QChar(0x2026);
    m_partial.clear();
    m_lineCut = false;
    m_lines << line;
    m_chars += line.size() + 1;
    while (m_lines.size() > kKeptLines || m_chars > kKeptChars) {
        m_chars -= m_lines.first().size() + 1;
        m_lines.removeFirst();
    }
}

bool WatchedProcess::rotateLog(const QString &logFile)
{
    // The running program appends to its open log, so the log is copied aside and emptied in
    // place: a renamed file would go on growing under its new name.
    QFile log(logFile);
    if (!log.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) return false;
#ifdef Q_OS_UNIX
    // A keeper of an older run and a watcher of a newer one may share the log: one at a time.
    if (::flock(log.handle(), LOCK_EX) != 0) return false;
#endif
    const qint64 size = log.size();
    if (size <= kLogBytes) return false;
    if (!log.seek(size - kLogBytes)) return false;
    const QByteArray tail = log.read(kLogBytes);
    QFile old(logFile + QStringLiteral(".1"));
    if (!old.open(QIODevice::WriteOnly | QIODevice::Truncate) || old.write(tail) != tail.size())
        return false;
    old.close();
    return log.resize(0);
}

void WatchedProcess::keepLog(const QString &logFile, qint64 pid)
{
    // Polled rather than told: the keeper is no parent of the process and may not wait for it.
    const std::optional<qulonglong> started = startOf(pid);
    if (!started) return;
    do {
        rotateLog(logFile);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    } while (startOf(pid) == started);
    rotateLog(logFile); // its last words too
}

void WatchedProcess::onFinished(int exitCode, int exitStatus)
{
    m_poll.stop();
    readLog();
    if (!m_partial.isEmpty()) endLine();
    m_crashed = exitStatus == QProcess::CrashExit;
    if (!m_crashed) m_exitCode = exitCode;
    emit changed();
}

} // namespace site
