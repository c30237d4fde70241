#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <optional>

class QProcess;

namespace site {

// A long-running child program that the client watches: whether it runs, how it ended and the
// last lines it wrote. Its output goes to a log file rather than a pipe, so it can outlive the
// window that shows it and the client itself, whose exit leaves it running.
class WatchedProcess : public QObject
{
    Q_OBJECT
public:
    static constexpr int kKeptLines = 100;

    explicit WatchedProcess(QObject *parent = nullptr);
    ~WatchedProcess() override;

    // Starts the program with its output and errors appended to logFile. Throws Failure when it
    // cannot be started. The caller makes sure it does not run already.
    void start(const QString &program, const QStringList &arguments, const QString &logFile);

    bool isRunning() const;
    qint64 processId() const;
    bool hasStarted() const { return m_started; }
    // How the last run ended: its exit code, or nothing while it runs or when it crashed.
    std::optional<int> exitCode() const { return m_exitCode; }
    bool crashed() const { return m_crashed; }
    // The last lines of output of the current or last run, oldest first.
    QStringList lastLines() const { return m_lines; }

signals:
    void changed();

private:
    void readLog();
    void onFinished(int exitCode, int exitStatus);

    QProcess *m_process = nullptr;
    QTimer m_poll;
    QString m_logFile;
    qint64 m_offset = 0;
    QByteArray m_partial;
    QStringList m_lines;
    bool m_started = false;
    bool m_crashed = false;
    std::optional<int> m_exitCode;
};

} // namespace site
