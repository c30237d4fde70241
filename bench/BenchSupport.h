#pragma once

#include "platform/Dialogs.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <variant>
#include <vector>

class QWidget;

namespace site::bench {

// Clocks and process figures.
qint64 monotonicNs();
qint64 statusKb(const char *field); // "VmRSS", "VmHWM" from /proc/self/status; -1 if unknown
// Mapped files of this process whose path contains the fragment.
QStringList mappedFiles(const QString &fragment);

double median(std::vector<double> values);
double minimum(const std::vector<double> &values);

// Runs a program with extra environment entries and waits. Its stdout goes to outPath (or
// /dev/null when empty). With passStartTime the program gets BENCH_T0_NS, the monotonic time
// taken just before it is spawned.
struct RunResult
{
    int status = -1;    // the exit status, or -1 when it did not run
    qint64 startNs = 0; // just before the spawn
    qint64 endNs = 0;   // when the program had ended
    double cpuMs = 0;   // user and system time of the whole run
    long maxRssKb = 0;  // its peak resident size
};
RunResult runProgram(const QStringList &argv, const QStringList &extraEnv, const QString &outPath,
                     bool passStartTime = false);
// "key value" lines of a program's output.
QString outputValue(const QString &outPath, const QString &key);
// Every value of that key, in the order printed.
QStringList outputValues(const QString &outPath, const QString &key);

// A benchmark's command-line option: "--name value" read into a number or a text, or "--name"
// alone setting a flag.
struct Option
{
    const char *name;
    std::variant<int *, QString *, bool *> target;
};
// Reads the arguments after the program's name into the options' targets. Anything else, or an
// option without its value, prints "usage: <usage>" and returns false.
bool readOptions(const QStringList &args, const std::vector<Option> &options, const char *usage);

// Calls fn once, just after the first complete paint of a widget (a zero timer after its first
// paint event, so the paint of its children is done too).
void afterFirstPaint(QWidget *widget, std::function<void()> fn);

// How late a 10 ms timer on the interface thread fires, the worst since the last reset: the
// longest time the interface did not answer, whatever kept it busy.
class LatenessProbe : public QObject
{
public:
    LatenessProbe();
    void start();
    // The worst lateness so far, counting the time since the last tick as well.
    double worst() const;
    void reset();

private:
    static constexpr int kIntervalMs = 10;
    QTimer m_timer;
    qint64 m_last = 0;
    double m_worst = 0;
};

// Runs the event loop for that long.
void spin(int msecs);

// Busy processes beside the benchmark, each a shell spinning on a core, for as long as the
// object lives: the figures then show what a user meets on a busy machine.
class BusyLoad
{
public:
    explicit BusyLoad(int processes);
    ~BusyLoad();
    BusyLoad(const BusyLoad &) = delete;
    BusyLoad &operator=(const BusyLoad &) = delete;
    int size() const { return static_cast<int>(m_pids.size()); }
    // Two per core of this machine.
    static int twoPerCore();

private:
    std::vector<int> m_pids;
};

// Message boxes would block a benchmark on the offscreen platform: print them instead.
class PrintingDialogs : public Dialogs
{
public:
    void message(const QString &text, const QString &title = {}) override;
    Answer question(const QString &text, const QString &title) override;
    std::optional<QString> input(const QString &prompt, const QString &title, bool masked) override;
    int shown = 0;
};

} // namespace site::bench
