#pragma once

#include "platform/DriveC.h"

#include <QString>
#include <QStringList>

class QProcess;

namespace site {

// Window styles of a started command line.
enum WindowStyle : int {
    StyleDefault = -1, // whatever the started program chooses
    StyleHidden = 0,
    StyleNormal = 1,    // normal, with the focus
    StyleMinimised = 2, // minimised, with the focus
    StyleMaximised = 3, // maximised, with the focus
};

// How one command line is started on this host: a program with its arguments, never a shell.
struct StartPlan
{
    QString program;
    QStringList arguments;
    // Windows only: the argument text as the command interpreter expects it, passed unchanged.
    QString nativeArguments;
    bool newConsole = false;

    bool operator==(const StartPlan &o) const
    {
        return program == o.program && arguments == o.arguments &&
               nativeArguments == o.nativeArguments && newConsole == o.newConsole;
    }
};

// Turns the system's command lines into a plan. On Windows they start as given (an address after
// "explorer.exe " stays one argument); elsewhere the known ones are translated:
//   "explorer.exe ADDRESS"  -> xdg-open ADDRESS (the default browser)
//   "mstsc.exe"             -> remmina (the system's remote desktop client)
//   "shutdown -s -t 0"      -> systemctl poweroff
//   "cmd.exe /c PROG ARGS"  -> x-terminal-emulator -e PROG ARGS, drive-C paths mapped, ".exe"
//   dropped
// Anything else is read as Windows reads it: a quoted program followed by its arguments, or the
// shortest run of words up to a blank that names a program file here (then its arguments), or
// else the whole text as one program. Blanks in an unquoted path are part of it.
StartPlan planCommandLine(const QString &commandLine, const DriveC &drive, bool windows);
// The plan of a command line that the client watches instead of giving it a window (not on
// Windows): "cmd.exe /c PROG ARGS" runs PROG ARGS itself, drive-C paths mapped, ".exe" dropped.
StartPlan planWatched(const QString &commandLine, const DriveC &drive);

class WatchedProcess;

// What this system adds to a start (each system has its own): on Windows the argument text
// passed unchanged, a console of its own and the window style; elsewhere nothing.
void prepareStart(QProcess &process, const StartPlan &plan, int windowStyle);

class ProgramStarter
{
public:
    virtual ~ProgramStarter() = default;
    // Starts the command line and does not wait. Throws Failure when it cannot be started.
    virtual void start(const QString &commandLine, int windowStyle) = 0;
    // Starts the command line as a child that the client watches, its output appended to
    // logFile. Throws Failure when it cannot be started; a starter that cannot watch says so.
    virtual void startWatched(const QString &commandLine, WatchedProcess &process,
                              const QString &logFile);
};

class SystemProgramStarter : public ProgramStarter
{
public:
    explicit SystemProgramStarter(DriveC drive) : m_drive(std::move(drive)) {}
    void start(const QString &commandLine, int windowStyle) override;
    void startWatched(const QString &commandLine, WatchedProcess &process,
                      const QString &logFile) override;

private:
    DriveC m_drive;
};

} // namespace site
