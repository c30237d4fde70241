/*
 * Adds the unchanged argument text, the console flag and the window style to a QProcess, and has
 * to run before that process is started.
 */
#include "platform/ProgramStarter.h"

#include <QProcess>

#include <windows.h>

namespace site {

void prepareStart(QProcess &process, const StartPlan &plan, int windowStyle)
{
    if (!plan.nativeArguments.isEmpty()) process.setNativeArguments(plan.nativeArguments);
    const bool newConsole = plan.newConsole;
    process.setCreateProcessArgumentsModifier(
        [windowStyle, newConsole](QProcess::CreateProcessArguments *args) {
            if (newConsole) args->flags |= CREATE_NEW_CONSOLE;
            // StyleDefault (-1) leaves the choice to the program; the mask keeps the index within
            // the four entries.
            if (windowStyle >= 0) {
                args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
                const WORD show[] = {SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
                args->startupInfo->wShowWindow = show[windowStyle & 3];
            }
        });
}

} // namespace site
