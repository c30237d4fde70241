#include "platform/WatchedProcess.h"

#include "platform/AtomicFile.h"
#include "platform/Failure.h"
#include "platform/SystemFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <thread>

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
    // stays up when the client exits, so the running process object is left behind on purpose
    // until its child ends.
    m_process->disconnect(this);
    m_process->setParent(nullptr);
    connect(m_process, &QProcess::finished, m_process, &QObject::deleteLater);
    watched::startLogKeeper(m_logKeeper, m_logFile, m_process->processId());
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
    m_process->setStandardInputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { onFinished(code, int(status)); });

    m_logFile = logFile;
    m_logProblem.clear();
    try {
        watched::appendOutputTo(*m_process, logFile);
    } catch (const Failure &) {
        delete m_process;
        m_process = nullptr;
        throw;
    }
    rotate(-1, nullptr);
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
    // What the program wrote after this read went aside with the rest: it is shown from there.
    QByteArray unseen;
    if (size > kLogBytes && rotate(m_offset, &unseen)) {
        m_offset = 0;
        added = take(unseen) || added;
    }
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

bool WatchedProcess::rotate(qint64 shownUpTo, QByteArray *unseen)
{
    if (!m_logProblem.isEmpty()) return false;
    QString why;
    const Rotation done = setLogAside(m_logFile, &why, shownUpTo, unseen);
    if (done != Rotation::Failed) return done == Rotation::Done;
    // Tried again and again, a failing rotation would only wear the older log away.
    m_logProblem = QStringLiteral("%1 不再截短：%2").arg(QFileInfo(m_logFile).fileName(), why);
    emit changed();
    return false;
}

WatchedProcess::Rotation WatchedProcess::rotateLog(const QString &logFile, QString *why)
{
    return setLogAside(logFile, why, -1, nullptr);
}

WatchedProcess::Rotation WatchedProcess::setLogAside(const QString &logFile, QString *why,
                                                     qint64 shownUpTo, QByteArray *unseen)
{
    const auto failed = [why](const QString &text) {
        if (why) *why = text;
        return Rotation::Failed;
    };
    // The running program appends to its open log, so the log is copied aside and emptied in
    // place: a renamed file would go on growing under its new name.
    const QFileInfo info(logFile);
    if (!info.exists() && !info.isSymLink()) return Rotation::NotNeeded;
    SystemFile log;
    if (!log.openExisting(logFile))
        return failed(QStringLiteral("打不开 %1（%2）").arg(info.fileName(), log.errorString()));
    // A keeper of an older run and a watcher of a newer one may share the log: one at a time.
    if (!log.lockExclusive())
        return failed(QStringLiteral("锁不住 %1（%2）").arg(info.fileName(), log.errorString()));
    const qint64 size = log.size();
    if (size < 0)
        return failed(QStringLiteral("读不了 %1（%2）").arg(info.fileName(), log.errorString()));
    if (size <= kLogBytes) return Rotation::NotNeeded;
    const QByteArray tail = log.readAt(size - kLogBytes, kLogBytes);
    if (tail.size() != kLogBytes)
        return failed(QStringLiteral("读不了 %1（%2）").arg(info.fileName(), log.errorString()));
    // The older log is replaced only by a whole one: on a full disk it stays as it was.
    const QString older = logFile + QStringLiteral(".1");
    const QString olderName = QFileInfo(older).fileName();
    removeStaleTemporaries(older);
    const QString temporary = older + QLatin1Char('.') +
                              QString::number(QCoreApplication::applicationPid()) +
                              QStringLiteral(".sitetmp");
    QFile::remove(temporary);
    SystemFile aside;
    if (!aside.createNew(temporary))
        return failed(QStringLiteral("写不了 %1（%2）").arg(olderName, aside.errorString()));
    const auto giveUp = [&](const QString &what, const SystemFile &file) {
        const QString text = what + QStringLiteral("（%1）").arg(file.errorString());
        aside.close();
        QFile::remove(temporary);
        return failed(text);
    };
    if (!aside.writeAt(0, tail)) return giveUp(QStringLiteral("写不了 ") + olderName, aside);
    // The program goes on appending: what came meanwhile is read up to the end, and the log
    // emptied right after, so that the emptying loses as little as it can. Then the older log
    // holds the newest kLogBytes of it all.
    // (A program that writes faster than this reads is not chased for ever.)
    QByteArray newest = tail;
    qint64 end = size; // newest holds the log's bytes up to here
    for (int reads = 0; reads < 64; ++reads) {
        const QByteArray more = log.readAt(end, kLogBytes);
        if (more.isEmpty()) break;
        newest += more;
        end += more.size();
        newest = newest.right(kLogBytes);
    }
    if (!log.setEnd(0)) return giveUp(QStringLiteral("清不空 ") + info.fileName(), log);
    if (unseen && shownUpTo >= 0)
        *unseen = newest.right(qMin<qint64>(newest.size(), qMax<qint64>(0, end - shownUpTo)));
    if (newest != tail && !aside.writeAt(0, newest))
        return giveUp(QStringLiteral("写不了 ") + olderName, aside);
    aside.close();
    QString problem;
    if (replaceByTemporary(temporary, older, &problem) != ReplaceResult::Done) {
        QFile::remove(temporary);
        return failed(QStringLiteral("换不了 %1（%2）").arg(olderName, problem));
    }
    return Rotation::Done;
}

void WatchedProcess::keepLog(const QString &logFile, qint64 pid)
{
    // Polled rather than told: the keeper is no parent of the process and may not wait for it.
    const std::optional<qulonglong> started = watched::startOf(pid);
    if (!started) return;
    do {
        if (rotateLog(logFile) == Rotation::Failed) return;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    } while (watched::startOf(pid) == started);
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
