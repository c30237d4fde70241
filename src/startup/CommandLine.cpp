/*
 * Turns the command line into options and handles entering a secret at the terminal. Parsing fills
 * in defaults first, then lets arguments replace them, and stops at the first one it cannot
 * accept. Storing a secret reads one line from the input stream, with echo off if that is a
 * terminal, and hands it to the credential store. Its result is an exit-style code, 0 only when
 * the store accepted the value.
 */
#include "startup/CommandLine.h"

#include "platform/CredentialStore.h"
#include "platform/DriveC.h"

#include <QStandardPaths>
#include <cstring>
#include <string>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace site {

namespace {

const char kUsage[] = "用法：siteclient [--drive-c 文件夹] [--config 配置文件]\n"
                      "      siteclient --set-secret DatabasePassword|VideoAccessCode";

// Turns echo off on a terminal for as long as it lives.
class EchoOff
{
public:
    explicit EchoOff(std::FILE *input)
    {
#ifdef Q_OS_WIN
        // Piped or redirected input has no echo to switch off, so the object stays inactive and
        // its destructor changes nothing.
        if (!_isatty(_fileno(input))) return;
        m_handle = GetStdHandle(STD_INPUT_HANDLE);
        if (GetConsoleMode(m_handle, &m_mode))
            m_active = SetConsoleMode(m_handle, m_mode & ~ENABLE_ECHO_INPUT);
#else
        m_fd = fileno(input);
        if (!isatty(m_fd) || tcgetattr(m_fd, &m_saved) != 0) return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also discards input typed but not yet read, so keys pressed before echo went
        // off do not become part of the value.
        m_active = tcsetattr(m_fd, TCSAFLUSH, &quiet) == 0;
#endif
    }
    ~EchoOff()
    {
        // Only a mode that was really changed is put back; otherwise the saved mode may never have
        // been filled in.
        if (!m_active) return;
#ifdef Q_OS_WIN
        SetConsoleMode(m_handle, m_mode);
#else
        tcsetattr(m_fd, TCSAFLUSH, &m_saved);
#endif
    }
    bool active() const
    {
        return m_active;
    }

private:
    bool m_active = false;
#ifdef Q_OS_WIN
    HANDLE m_handle = nullptr;
    DWORD m_mode = 0;
#else
    int m_fd = -1;
    termios m_saved{};
#endif
};

} // namespace

QString defaultConfigFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/siteclient/siteclient.ini");
}

std::optional<CommandLineOptions> parseCommandLine(const QStringList &arguments, QString *error)
{
    CommandLineOptions options;
    options.driveC = DriveC::defaultRoot();
    options.configFile = defaultConfigFile();
    // The caller may pass a null error pointer; the failure then shows only in the empty result.
    // The reason follows the usage text on a line of its own.
    const auto fail = [error](const QString &why) {
        if (error) *error = QString::fromUtf8(kUsage) + QLatin1Char('\n') + why;
        return std::nullopt;
    };
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        const bool driveC = a == QLatin1String("--drive-c");
        const bool config = a == QLatin1String("--config");
        const bool secret = a == QLatin1String("--set-secret");
        // An option given last, without a value, fails this test and is reported below as an
        // unknown argument.
        if ((driveC || config || secret) && i + 1 < arguments.size()) {
            // The next argument is taken as it stands, even if it looks like an option: "--config
            // --drive-c" names a configuration file called "--drive-c". When an option is
            // repeated, the last value wins.
            const QString value = arguments.at(++i);
            // On Windows the value is still consumed but has no effect, so the same command line
            // parses there too.
            if (driveC && !DriveC::isWindows())
                options.driveC = value;
            else if (config)
                options.configFile = value;
            else if (secret) {
                if (value != kDatabasePassword && value != kVideoAccessCode)
                    return fail(QStringLiteral("--set-secret 只认 %1 或 %2，而不是：%3")
                                    .arg(kDatabasePassword, kVideoAccessCode, value));
                options.setSecret = value;
            }
            continue;
        }
        return fail(QStringLiteral("不认识的参数：%1").arg(a));
    }
    return options;
}

bool wantsSetSecret(int argc, char **argv)
{
    // Works on the raw arguments and looks only for the option itself; whether a valid name
    // follows is left to parseCommandLine.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--set-secret") == 0) return true;
    }
    return false;
}

int storeSecretFromInput(const QString &name, CredentialStore &store, std::FILE *input,
                         std::FILE *out)
{
    std::string line;
    {
        // The inner block bounds the time without echo: the terminal is restored before any result
        // message is printed.
        EchoOff echoOff(input);
        if (echoOff.active())
            std::fprintf(out, "%s",
                         qPrintable(QStringLiteral("请输入 %1（输入时不显示）：").arg(name)));
        std::fflush(out);
        // Kept as int so that EOF stays distinct from every byte value.
        int c;
        while ((c = std::fgetc(input)) != EOF && c != '\n')
            line.push_back(static_cast<char>(c));
        // The user's Enter was not echoed, so the line break is printed here.
        if (echoOff.active()) std::fprintf(out, "\n");
    }
    // Input with CRLF line ends leaves a '\r' that would otherwise become part of the secret.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const QString value = QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
    std::fill(line.begin(), line.end(), '\0');
    if (value.isEmpty()) {
        std::fprintf(out, "%s\n",
                     qPrintable(QStringLiteral("没有输入任何内容，%1 没有保存。").arg(name)));
        return 1;
    }
    if (!store.write(name, value)) {
        std::fprintf(
            out, "%s\n",
            qPrintable(QStringLiteral("系统的凭据库没有保存 %1（凭据库不可用）。").arg(name)));
        return 1;
    }
    std::fprintf(out, "%s\n", qPrintable(QStringLiteral("%1 已存入系统的凭据库。").arg(name)));
    return 0;
}

} // namespace site
