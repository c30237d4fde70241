#include "platform/ProgramStarter.h"

#include "platform/Failure.h"
#include "platform/WatchedProcess.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace site {

namespace {

bool startsWithWord(const QString &line, const QString &word)
{
    return line.startsWith(word, Qt::CaseInsensitive) &&
           (line.size() == word.size() || line.at(word.size()) == QLatin1Char(' '));
}

QString hostPath(const QString &token, const DriveC &drive, bool dropExe)
{
    if (!DriveC::isDriveCPath(token)) return token;
    QString p = drive.path(token);
    if (dropExe && p.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) p.chop(4);
    return p;
}

const QString kCmd = QStringLiteral("cmd.exe");

// "cmd.exe /c PROG ARGS" -> PROG ARGS on this host.
QStringList interpretedCommand(const QString &commandLine, const DriveC &drive)
{
    QStringList parts = QProcess::splitCommand(commandLine.mid(kCmd.size() + 1));
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("/c"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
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
            plan.nativeArguments = commandLine.mid(kCmd.size() + 1);
            plan.newConsole = true;
            return plan;
        }
        plan.program = QStringLiteral("x-terminal-emulator");
        plan.arguments << QStringLiteral("-e") << interpretedCommand(commandLine, drive);
        return plan;
    }
    if (!windows &&
        commandLine.trimmed().compare(QLatin1String("mstsc.exe"), Qt::CaseInsensitive) == 0) {
        plan.program = QStringLiteral("remmina");
        return plan;
    }
    if (!windows && QProcess::splitCommand(commandLine) ==
                        QStringList{QStringLiteral("shutdown"), QStringLiteral("-s"),
                                    QStringLiteral("-t"), QStringLiteral("0")}) {
        plan.program = QStringLiteral("systemctl");
        plan.arguments = QStringList{QStringLiteral("poweroff")};
        return plan;
    }
    QStringList parts = QProcess::splitCommand(commandLine);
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
#ifdef Q_OS_WIN
    if (!plan.nativeArguments.isEmpty()) process.setNativeArguments(plan.nativeArguments);
    const bool newConsole = plan.newConsole;
    process.setCreateProcessArgumentsModifier(
        [windowStyle, newConsole](QProcess::CreateProcessArguments *args) {
            if (newConsole) args->flags |= CREATE_NEW_CONSOLE;
            if (windowStyle >= 0) {
                args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
                const WORD show[] = {SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
                args->startupInfo->wShowWindow = show[windowStyle & 3];
            }
        });
#else
    Q_UNUSED(windowStyle);
#endif
    if (!process.startDetached())
        throw Failure(
            QStringLiteral("无法启动程序“%1”：%2").arg(plan.program, process.errorString()));
}

} // namespace site
