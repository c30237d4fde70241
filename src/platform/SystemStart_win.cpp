/*
 * Answers the start-up questions through Win32: arguments come from the process's wide command
 * line, echo is a console mode bit, and fonts and media need no work.
 */
#include "platform/SystemStart.h"

#include <io.h>
#include <windows.h>
#include <shellapi.h>

namespace site {

QStringList programArguments(int, char **)
{
    QStringList arguments;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return arguments;
    for (int i = 0; i < count; ++i)
        arguments << QString::fromWCharArray(wide[i]);
    // CommandLineToArgvW allocates the array and its strings as one block, which the caller must
    // release.
    LocalFree(wide);
    return arguments;
}

void chooseMediaBackend()
{
    // Media Foundation's backend is the one Qt takes here on its own.
}

std::function<void()> fontWarmUp()
{
    return {};
}

struct EchoOff::Saved
{
    HANDLE handle;
    DWORD mode;
};

EchoOff::EchoOff(std::FILE *input)
{
    if (!_isatty(_fileno(input))) return;
    const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // m_saved is set only after the mode was changed, so otherwise the destructor restores
    // nothing.
    if (GetConsoleMode(handle, &mode) && SetConsoleMode(handle, mode & ~ENABLE_ECHO_INPUT))
        m_saved.reset(new Saved{handle, mode});
}

EchoOff::~EchoOff()
{
    if (m_saved) SetConsoleMode(m_saved->handle, m_saved->mode);
}

} // namespace site
