/*
 * Measures programs and the interface thread for the benchmarks. runProgram() spawns a child,
 * waits for it and returns its times and peak memory, while outputValues() reads key lines back
 * from the file its output went to. Inside a process, afterFirstPaint() and LatenessProbe hang on
 * the Qt event loop, so they need it running, and spin() runs it for a while. Clock readings come
 * from monotonicNs(), so a start time handed to a child compares with the child's own readings of
 * that clock.
 */
#include "BenchSupport.h"

#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace site::bench {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        // A line such as "VmRSS: 5120 kB" gives 5120; the colon in the key keeps a longer field
        // name from matching.
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QStringList mappedFiles(const QString &fragment)
{
    QStringList found;
    QFile f(QStringLiteral("/proc/self/maps"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("(cannot read /proc/self/maps)")};
    for (const QByteArray &line : f.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0) continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        if (path.contains(fragment) && !found.contains(path)) found << path;
    }
    return found;
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // 1, 2, 3, 4 give (2 + 3) / 2 = 2.5, and 1, 3, 5 give 3.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double minimum(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

RunResult runProgram(const QStringList &argv, const QStringList &extraEnv, const QString &outPath,
                     bool passStartTime)
{
    std::vector<QByteArray> argBytes;
    for (const QString &a : argv)
        argBytes.push_back(a.toLocal8Bit());
    // These pointers lead into argBytes, which must live until the spawn; argv needs at least the
    // program's name, as args[0] is what gets started.
    std::vector<char *> args;
    for (QByteArray &a : argBytes)
        args.push_back(a.data());
    args.push_back(nullptr);

    std::vector<QByteArray> envBytes;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        // The name keeps its "=", so that an extra PATHS=1 does not replace PATH.
        const QByteArray name = entry.left(entry.indexOf('=') + 1);
        bool replaced = passStartTime && name == "BENCH_T0_NS=";
        for (const QString &x : extraEnv)
            replaced = replaced || x.toLocal8Bit().startsWith(name);
        if (!replaced) envBytes.push_back(entry);
    }
    for (const QString &x : extraEnv)
        envBytes.push_back(x.toLocal8Bit());
    // Room for the start time, written at the last moment.
    char startEntry[64] = "BENCH_T0_NS=0";
    std::vector<char *> env;
    for (QByteArray &e : envBytes)
        env.push_back(e.data());
    // Only the buffer's address is stored, so the value written below still reaches the child.
    if (passStartTime) env.push_back(startEntry);
    env.push_back(nullptr);

    const QByteArray out = outPath.isEmpty() ? QByteArray("/dev/null") : outPath.toLocal8Bit();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);

    RunResult r;
    pid_t pid = 0;
    r.startNs = monotonicNs();
    if (passStartTime)
        std::snprintf(startEntry, sizeof startEntry, "BENCH_T0_NS=%lld",
                      static_cast<long long>(r.startNs));
    // posix_spawnp looks the program up in PATH and returns the error number itself; on failure
    // the status stays -1.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0]);
        return r;
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, where getrusage would add up all children waited
    // for. A signal may interrupt the wait, which then starts again.
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) return r;
    }
    r.endNs = monotonicNs();
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    r.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    r.maxRssKb = usage.ru_maxrss;
    // A child ended by signal 9 gives 137, as in a shell.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

QString outputValue(const QString &outPath, const QString &key)
{
    const QStringList values = outputValues(outPath, key);
    return values.isEmpty() ? QString() : values.first();
}

QStringList outputValues(const QString &outPath, const QString &key)
{
    QFile f(outPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    // The space ends the key: "paint" does not match "paint_all 5".
    const QByteArray prefix = key.toUtf8() + ' ';
    QStringList values;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(prefix)) values << QString::fromUtf8(line.mid(prefix.size())).trimmed();
    }
    return values;
}

namespace {

class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget *widget, std::function<void()> fn) : QObject(widget), m_fn(std::move(fn))
    {
        // The widget is the parent and deletes this object, painted or not.
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_fn) {
            watched->removeEventFilter(this);
            // The filter sees the event before the widget paints, so the call is put off by a zero
            // timer. The exchange empties m_fn, which makes it run once, and with the widget as
            // context it is dropped if the widget goes first.
            QTimer::singleShot(0, parent(), std::exchange(m_fn, {}));
        }
        return false;
    }

private:
    std::function<void()> m_fn;
};

} // namespace

bool readOptions(const QStringList &args, const std::vector<Option> &options, const char *usage)
{
    for (int i = 1; i < args.size(); ++i) {
        const auto option = std::find_if(options.begin(), options.end(), [&](const Option &o) {
            return args.at(i) == QLatin1String(o.name);
        });
        const bool flag = option != options.end() && std::holds_alternative<bool *>(option->target);
        // A flag stands alone; the other kinds need one more argument, which ++i below takes so
        // that it is not read as an option.
        if (option == options.end() || (!flag && i + 1 >= args.size())) {
            std::fprintf(stderr, "usage: %s\n", usage);
            return false;
        }
        if (flag)
            *std::get<bool *>(option->target) = true;
        else if (int *const *number = std::get_if<int *>(&option->target))
            **number = args.at(++i).toInt();
        else
            *std::get<QString *>(option->target) = args.at(++i);
    }
    return true;
}

void afterFirstPaint(QWidget *widget, std::function<void()> fn)
{
    new FirstPaint(widget, std::move(fn));
}

LatenessProbe::LatenessProbe()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const qint64 now = monotonicNs();
        // A tick 35 ms after the last one is 25 ms late; an early tick gives a negative value and
        // changes nothing, as m_worst starts at 0.
        const double late = (now - m_last) / 1e6 - kIntervalMs;
        if (late > m_worst) m_worst = late;
        m_last = now;
    });
}

void LatenessProbe::start()
{
    m_last = monotonicNs();
    m_timer.start();
}

double LatenessProbe::worst() const
{
    return std::max(m_worst, (monotonicNs() - m_last) / 1e6 - kIntervalMs);
}

void LatenessProbe::reset()
{
    m_worst = 0;
    m_last = monotonicNs();
}

void spin(int msecs)
{
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
}

BusyLoad::BusyLoad(int processes)
{
    char sh[] = "/bin/sh";
    char dashC[] = "-c";
    char loop[] = "while :; do :; done";
    char *args[] = {sh, dashC, loop, nullptr};
    for (int i = 0; i < processes; ++i) {
        pid_t pid = 0;
        // A shell that does not start is left out, so size() may be less than asked.
        if (posix_spawn(&pid, sh, nullptr, nullptr, args, environ) == 0) m_pids.push_back(pid);
    }
}

BusyLoad::~BusyLoad()
{
    // The loop never ends by itself, hence SIGKILL; the wait clears the dead process from the
    // process table.
    for (const int pid : m_pids) {
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

int BusyLoad::twoPerCore()
{
    // sysconf may return -1, so at least one core is assumed.
    return 2 * std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
}

void PrintingDialogs::message(const QString &text, const QString &title)
{
    ++shown;
    std::fprintf(stderr, "message [%s]: %s\n", qPrintable(title), qPrintable(text));
}

Dialogs::Answer PrintingDialogs::question(const QString &text, const QString &title)
{
    ++shown;
    std::fprintf(stderr, "question [%s]: %s\n", qPrintable(title), qPrintable(text));
    // Nobody can answer in a benchmark, so the caller gets Cancel at once.
    return Answer::Cancel;
}

std::optional<QString> PrintingDialogs::input(const QString &prompt, const QString &title, bool)
{
    ++shown;
    std::fprintf(stderr, "input [%s]: %s\n", qPrintable(title), qPrintable(prompt));
    return std::nullopt;
}

} // namespace site::bench
