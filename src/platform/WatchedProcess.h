#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <optional>

class QProcess;

namespace site {

// A long-running child program that the client watches: whether it runs, how it ended and the
// last lines it wrote. Its output goes to a log file rather than a pipe, so it can outlive the
// window that shows it and the client itself, whose exit leaves it running. While the client
// watches it, the log is kept bounded (see kLogBytes) and only a bounded tail is read and kept;
// once the client is gone, a log keeper (see setLogKeeper) keeps it bounded.
class WatchedProcess : public QObject
{
    Q_OBJECT
public:
    static constexpr int kKeptLines = 100;
    // The shown tail holds at most this many characters, and a line at most kLineChars (a
    // longer one is cut and ends with "…").
    static constexpr int kKeptChars = 64 * 1024;
    static constexpr int kLineChars = 4096;
    // The log is set aside as <log>.1 (replacing an older one) once it grows beyond this.
    static constexpr qint64 kLogBytes = 1024 * 1024;

    explicit WatchedProcess(QObject *parent = nullptr);
    ~WatchedProcess() override;

    // Starts the program with its output and errors appended to logFile. Throws Failure when it
    // cannot be started. The caller makes sure it does not run already.
    void start(const QString &program, const QStringList &arguments, const QString &logFile);

    // The program that keeps the log bounded when this object goes while its child still runs:
    // started detached as PROGRAM --keep-log LOG --while-pid PID, it runs keepLog. Without one
    // (the default) nothing is started. Not on Windows.
    void setLogKeeper(const QString &program) { m_logKeeper = program; }

    enum class Rotation { NotNeeded, Done, Failed };
    // The one rule that keeps a log bounded while a program appends to it: once it is bigger
    // than kLogBytes, its newest kLogBytes replace <log>.1 (a whole temporary renamed over it)
    // and it is emptied in place. Neither file is ever written through a link. On Failed, *why
    // says what went wrong and both files are as they were.
    static Rotation rotateLog(const QString &logFile, QString *why = nullptr);
    // Applies rotateLog about once a second for as long as the process pid runs, then returns;
    // a rotation that fails ends it (the older log is never given up for a retry).
    static void keepLog(const QString &logFile, qint64 pid);

    bool isRunning() const;
    qint64 processId() const;
    bool hasStarted() const { return m_started; }
    // How the last run ended: its exit code, or nothing while it runs or when it crashed.
    std::optional<int> exitCode() const { return m_exitCode; }
    bool crashed() const { return m_crashed; }
    // The last lines of output of the current or last run, oldest first.
    QStringList lastLines() const { return m_lines; }
    // Why the log is no longer kept bounded (a rotation failed), or empty.
    QString logProblem() const { return m_logProblem; }

signals:
    void changed();

private:
    // At most this much new output is read per poll (older output would scroll out unseen),
    // in pieces of kChunkBytes.
    static constexpr qint64 kReadBytes = 256 * 1024;
    static constexpr qint64 kChunkBytes = 64 * 1024;

    void readLog();
    // Splits new output into lines; true when a line was completed.
    bool take(const QByteArray &chunk);
    void endLine();
    void onFinished(int exitCode, int exitStatus);
    // Rotates the log unless a rotation failed before; a failure is remembered and shown. True
    // when the log was set aside; *unseen then gets what was written after shownUpTo (-1: none
    // wanted).
    bool rotate(qint64 shownUpTo, QByteArray *unseen);
    // rotateLog, telling what went aside after shownUpTo.
    static Rotation setLogAside(const QString &logFile, QString *why, qint64 shownUpTo,
                                QByteArray *unseen);

    QProcess *m_process = nullptr;
    QTimer m_poll;
    QString m_logFile;
    QString m_logKeeper;
    qint64 m_offset = 0;
    QByteArray m_partial; // the line being written, at most kLineChars bytes of it
    bool m_lineCut = false;
    QStringList m_lines;
    qsizetype m_chars = 0; // of m_lines, each with its line break
    bool m_started = false;
    bool m_crashed = false;
    std::optional<int> m_exitCode;
    QString m_logProblem;
};

// Each system's side of a watched process (WatchedProcess_unix.cpp, WatchedProcess_win.cpp).
namespace watched {
// When the process pid started, or nothing when it does not run; another process that gets the
// same pid later has another start.
std::optional<qulonglong> startOf(qint64 pid);
// Sends the process's output and errors to the end of the log, never through a link; throws
// Failure when the log cannot be opened so.
void appendOutputTo(QProcess &process, const QString &logFile);
// Nobody reads the log once its watcher is gone: the keeper bounds it while the child runs.
void startLogKeeper(const QString &program, const QString &logFile, qint64 pid);
} // namespace watched

} // namespace site
