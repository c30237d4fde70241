/*
 * Turns a Windows-style command line into a program with its arguments and starts it, either
 * detached or through a WatchedProcess. planCommandLine tries the special commands first and
 * leaves the rest to programAndArguments; planWatched unwraps cmd.exe and otherwise falls back on
 * planCommandLine with the rules for other systems. Planning starts nothing, though for unquoted
 * text it looks at the file system and the search path. A plan with an empty program means there
 * is nothing to start, and SystemProgramStarter turns it into a Failure.
 */
#include "platform/ProgramStarter.h"

#include "platform/Failure.h"
#include "platform/WatchedProcess.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace site {

namespace {

// The word must end the line or be followed by a blank: "cmd.exe /c x" matches, "cmd.exex" does
// not. The line is not trimmed, so a leading blank prevents a match.
bool startsWithWord(const QString &line, const QString &word)
{
    return line.startsWith(word, Qt::CaseInsensitive) &&
           (line.size() == word.size() || line.at(word.size()) == QLatin1Char(' '));
}

QString hostPath(const QString &token, const DriveC &drive, bool dropExe)
{
    // Switches and plain names pass through unchanged, so this can be applied to every token of a
    // command.
    if (!DriveC::isDriveCPath(token)) return token;
    QString p = drive.path(token);
    if (dropExe && p.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) p.chop(4);
    return p;
}

const QString kCmd = QStringLiteral("cmd.exe");

// Whether a program of that name can be started here: a program file, or a name found on the
// search path.
bool isProgram(const QString &name, const DriveC &drive, bool windows)
{
    if (name.isEmpty()) return false;
    // The ".exe" stays on here, as it does when planCommandLine maps the chosen program, so the
    // path tested is the path started.
    const QString path = windows ? name : hostPath(name, drive, false);
    const QFileInfo file(path);
    // A name with a folder in it must be that very file; only a bare name is looked up on the
    // search path.
    if (file.isAbsolute() || path.contains(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return file.isFile() && file.isExecutable();
    return !QStandardPaths::findExecutable(path).isEmpty();
}

// The program and its arguments as Windows reads a command line: a quoted program ends at its
// closing quote; an unquoted one is the shortest run of words that names a program file, or else
// the whole text. So "C:\Program Files (x86)\Tencent\WeChat\WeChat.exe" is one program.
QStringList programAndArguments(const QString &commandLine, const DriveC &drive, bool windows)
{
    const QString text = commandLine.trimmed();
    if (text.isEmpty()) return {};
    if (text.startsWith(QLatin1Char('"'))) {
        const qsizetype close = text.indexOf(QLatin1Char('"'), 1);
        // Without a closing quote everything after the opening one is the program, with no
        // arguments.
        if (close < 0) return {text.mid(1)};
        return QStringList{text.mid(1, close - 1)} + QProcess::splitCommand(text.mid(close + 1));
    }
    // For C:\My Tools\a.exe -v the loop tests "C:\My", then "C:\My Tools\a.exe"; if the second is
    // a program file, "-v" becomes its argument. Text already trimmed cannot have a blank at 0.
    for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank > 0;
         blank = text.indexOf(QLatin1Char(' '), blank + 1)) {
        const QString words = text.left(blank);
        if (isProgram(words, drive, windows))
            return QStringList{words} + QProcess::splitCommand(text.mid(blank + 1));
    }
    return {text};
}

// "cmd.exe /c PROG ARGS" -> PROG ARGS on this host.
QStringList interpretedCommand(const QString &commandLine, const DriveC &drive)
{
    QStringList parts = QProcess::splitCommand(commandLine.mid(kCmd.size() + 1));
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("/c"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    // Only the program loses ".exe"; an argument that names an .exe file on drive C is mapped but
    // keeps its suffix.
    for (int i = 0; i < parts.size(); ++i)
        parts[i] = hostPath(parts.at(i), drive, i == 0);
    return parts;
}

} // namespace

StartPlan planWatched(const QString &commandLine, const DriveC &drive)
{
    if (!startsWithWord(commandLine, kCmd)) return planCommandLine(commandLine, drive, false);
    QStringList parts = interpretedCommand(commandLine, drive);
    StartPlan plan;
    if (parts.isEmpty()) return plan;
    plan.program = parts.takeFirst();
    plan.arguments = parts;
    return plan;
}

void ProgramStarter::startWatched(const QString &commandLine, WatchedProcess &, const QString &)
{
    throw Failure(QStringLiteral("这里不能启动并监视程序：%1").arg(commandLine));
}

void SystemProgramStarter::startWatched(const QString &commandLine, WatchedProcess &process,
                                        const QString &logFile)
{
    const StartPlan plan = planWatched(commandLine, m_drive);
    if (plan.program.isEmpty()) throw Failure(QStringLiteral("没有可启动的程序：命令行为空。"));
    process.start(plan.program, plan.arguments, logFile);
}

StartPlan planCommandLine(const QString &commandLine, const DriveC &drive, bool windows)
{
    const QString explorer = QStringLiteral("explorer.exe");
    StartPlan plan;

    if (startsWithWord(commandLine, explorer)) {
        // The address is everything after "explorer.exe ", as one argument.
        const QString address = commandLine.mid(explorer.size() + 1);
        plan.program = windows ? explorer : QStringLiteral("xdg-open");
        plan.arguments = QStringList{address};
        return plan;
    }
    if (startsWithWord(commandLine, kCmd)) {
        if (windows) {
            plan.program = kCmd;
            // The interpreter has quoting rules of its own, so its text is not split and quoted
            // again.
            plan.nativeArguments = commandLine.mid(kCmd.size() + 1);
            plan.newConsole = true;
            return plan;
        }
        plan.program = QStringLiteral("x-terminal-emulator");
        plan.arguments << QStringLiteral("-e") << interpretedCommand(commandLine, drive);
        return plan;
    }
    // Only the bare name is translated; with arguments it goes the general way below.
    if (!windows &&
        commandLine.trimmed().compare(QLatin1String("mstsc.exe"), Qt::CaseInsensitive) == 0) {
        plan.program = QStringLiteral("remmina");
        return plan;
    }
    const QStringList powerOff{QStringLiteral("shutdown"), QStringLiteral("-s"),
                               QStringLiteral("-t"), QStringLiteral("0")};
    // The split ignores extra blanks, but the words must match exactly: "shutdown -s -t 60" is not
    // translated.
    if (QProcess::splitCommand(commandLine) == powerOff) {
        plan.program = windows ? powerOff.first() : QStringLiteral("systemctl");
        plan.arguments = windows ? powerOff.mid(1) : QStringList{QStringLiteral("poweroff")};
        return plan;
    }
    QStringList parts = programAndArguments(commandLine, drive, windows);
    if (parts.isEmpty()) return plan;
    plan.program = windows ? parts.takeFirst() : hostPath(parts.takeFirst(), drive, false);
    plan.arguments = parts;
    return plan;
}

void SystemProgramStarter::start(const QString &commandLine, int windowStyle)
{
    const StartPlan plan = planCommandLine(commandLine, m_drive, DriveC::isWindows());
    if (plan.program.isEmpty()) throw Failure(QStringLiteral("没有可启动的程序：命令行为空。"));
    QProcess process;
    process.setProgram(plan.program);
    process.setArguments(plan.arguments);
    // Must come before startDetached, which reads what is set here.
    prepareStart(process, plan, windowStyle);
    if (!process.startDetached())
        throw Failure(
            QStringLiteral("无法启动程序“%1”：%2").arg(plan.program, process.errorString()));
}

} // namespace site
