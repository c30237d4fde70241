#include "platform/WatchedProcess.h"

#include "platform/Failure.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace site {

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
    // stays up when the client exits, so the running process object is left behind on purpose.
    m_process->disconnect(this);
    m_process->setParent(nullptr);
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
    m_offset = QFileInfo(logFile).size();
    m_partial.clear();
    m_lines.clear();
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
    if (f.size() < m_offset) m_offset = 0; // truncated by someone else
    if (!f.seek(m_offset)) return;
    const QByteArray added = f.readAll();
    if (added.isEmpty()) return;
    m_offset += added.size();
    m_partial += added;
    const qsizetype end = m_partial.lastIndexOf('\n');
    if (end < 0) return;
    const QList<QByteArray> lines = m_partial.left(end).split('\n');
    m_partial.remove(0, end + 1);
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        m_lines << QString::fromUtf8(line);
    }
    if (m_lines.size() > kKeptLines) m_lines.remove(0, m_lines.size() - kKeptLines);
    emit changed();
}

void WatchedProcess::onFinished(int exitCode, int exitStatus)
{
    m_poll.stop();
    readLog();
    if (!m_partial.isEmpty()) {
        m_lines << QString::fromUtf8(m_partial);
        m_partial.clear();
    }
    m_crashed = exitStatus == QProcess::CrashExit;
    if (!m_crashed) m_exitCode = exitCode;
    emit changed();
}

} // namespace site
