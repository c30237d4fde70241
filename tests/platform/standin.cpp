// A harmless console program that the Windows tests really start in place of the programs the
// client starts. It writes what it was started with to the file named by SITE_STANDIN_OUT and
// does nothing else. UTF-8 lines:
//   the command line as the program received it
//   the number of arguments, then each argument on a line of its own
//   "show=N" with the window style asked for, or "show=none"
//   "console=N", N the number of programs attached to its console (0: it has none)
#include <windows.h>

#include <shellapi.h>
#include <string>

namespace {

std::string utf8(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace

int main()
{
    wchar_t outPath[MAX_PATH * 2];
    if (GetEnvironmentVariableW(L"SITE_STANDIN_OUT", outPath, MAX_PATH * 2) == 0) return 2;

    const wchar_t *commandLine = GetCommandLineW();
    std::string text = utf8(commandLine) + "\n";
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(commandLine, &argc);
    text += std::to_string(argc > 0 ? argc - 1 : 0) + "\n";
    for (int i = 1; i < argc; ++i)
        text += utf8(argv[i]) + "\n";
    LocalFree(argv);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    text += (startup.dwFlags & STARTF_USESHOWWINDOW)
                ? "show=" + std::to_string(startup.wShowWindow) + "\n"
                : std::string("show=none\n");
    DWORD attached[16];
    text += "console=" + std::to_string(GetConsoleProcessList(attached, 16)) + "\n";

    // Written to a side file and renamed, so a reader never sees half of it.
    const std::wstring part = std::wstring(outPath) + L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || !MoveFileExW(part.c_str(), outPath, MOVEFILE_REPLACE_EXISTING)) return 4;
    return 0;
}
