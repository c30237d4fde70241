/*
 * Turns the argument list into a CommandLineOptions, writes the usage, help and version texts, and
 * reads a secret from a stream into the credential store. Parsing only fills in the struct:
 * printing the help or storing a secret is left to the caller. The two secret names accepted here
 * come from the credential store's constants, while the usage and help texts spell them out by
 * hand, so a new name has to be added in each place.
 */
#include "app/CommandLine.h"

#include "platform/CredentialStore.h"
#include "platform/DriveC.h"
#include "platform/SystemStart.h"

#include <QStandardPaths>
#include <string>

namespace site {

namespace {

const char kUsage[] = "用法：siteclient [--drive-c 文件夹] [--config 配置文件]\n"
                      "      siteclient --set-secret DatabasePassword|VideoAccessCode\n"
                      "      siteclient --help | --version";

} // namespace

QString defaultConfigFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/siteclient/siteclient.ini");
}

// Starts from the defaults and overwrites them as options appear, so a repeated option keeps its
// last value. Parsing goes on after --help or --version, and a bad argument later in the list
// still fails the whole command line. error may be null.
std::optional<CommandLineOptions> parseCommandLine(const QStringList &arguments, QString *error)
{
    CommandLineOptions options;
    options.driveC = DriveC::defaultRoot();
    options.configFile = defaultConfigFile();
    const auto fail = [error](const QString &why) {
        if (error) *error = QString::fromUtf8(kUsage) + QLatin1Char('\n') + why;
        return std::nullopt;
    };
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            options.help = true;
            continue;
        }
        if (a == QLatin1String("--version")) {
            options.version = true;
            continue;
        }
        const bool driveC = a == QLatin1String("--drive-c");
        const bool config = a == QLatin1String("--config");
        const bool secret = a == QLatin1String("--set-secret");
        const bool keepLog = a == QLatin1String("--keep-log");
        const bool whilePid = a == QLatin1String("--while-pid");
        // An option that needs a value but comes last fails this test and ends as an unknown
        // argument below. The value is taken as it stands: "--config --help" names a file
        // "--help".
        if ((driveC || config || secret || keepLog || whilePid) && i + 1 < arguments.size()) {
            const QString value = arguments.at(++i);
            // On Windows --drive-c matches no branch here: its value is consumed and the default
            // root stays.
            if (driveC && !DriveC::isWindows())
                options.driveC = value;
            else if (config)
                options.configFile = value;
            else if (secret) {
                if (value != kDatabasePassword && value != kVideoAccessCode)
                    return fail(QStringLiteral("--set-secret 只认 %1 或 %2，而不是：%3")
                                    .arg(kDatabasePassword, kVideoAccessCode, value));
                options.setSecret = value;
            } else if (keepLog)
                options.keepLog = value;
            else if (whilePid) {
                bool number = false;
                options.whilePid = value.toLongLong(&number);
                // Zero means "not given" in the check below, so only positive numbers pass.
                if (!number || options.whilePid <= 0)
                    return fail(QStringLiteral("--while-pid 要一个进程号，而不是：%1").arg(value));
            }
            continue;
        }
        return fail(QStringLiteral("不认识的参数：%1").arg(a));
    }
    // Both sides are true when neither option was given and false when both were. With only
    // --keep-log it is false against true, which fails.
    if (options.keepLog.isEmpty() != (options.whilePid == 0))
        return fail(QStringLiteral("--keep-log 和 --while-pid 要一起给出"));
    return options;
}

QString versionText()
{
    return QStringLiteral("siteclient %1").arg(QStringLiteral(SITECLIENT_VERSION));
}

QString helpText()
{
    const QString driveC =
        DriveC::isWindows() ? QStringLiteral("C:\\（Windows 上不可改）") : DriveC::defaultRoot();
    const QString secrets = DriveC::isWindows()
                                ? QStringLiteral("Windows 凭据管理器")
                                : QStringLiteral("Secret Service（GNOME 密钥环、KWallet）");
    // One arg() call fills all three places in a single pass, so a path that itself contains "%2"
    // stays intact.
    return QString::fromUtf8(kUsage) + QStringLiteral("\n\n") +
           QStringLiteral(
               "tessavane 云客户端：播放站点的视频和音乐，修改设置，配置并启动 frp 隧道客户端。\n"
               "\n"
               "选项：\n"
               "  --drive-c 文件夹   代替 C 盘的文件夹（仅 Linux），默认：%1\n"
               "  --config 配置文件  客户端自己的配置（数据库后端、文字），默认：%2\n"
               "  --set-secret 名称  从标准输入读一个秘密（DatabasePassword 或 VideoAccessCode）"
               "存入凭据库后退出\n"
               "  --keep-log 日志 --while-pid 进程号\n"
               "                     在该进程运行期间把日志保持在约 1 MiB，进程结束后退出"
               "（客户端退出时为仍在运行的隧道客户端自己启动）\n"
               "  --help, -h         显示这段说明后退出\n"
               "  --version          显示版本后退出\n"
               "\n"
               "用到的文件：\n"
               "  <C盘>/servertemptv.txt  设置文件（服务器、播放源、登录名等一行）\n"
               "  <C盘>/frpc.ini          隧道客户端的配置；<C盘>/frpc 是隧道客户端本身\n"
               "  <C盘>/frpc.log          隧道客户端的输出（仅 Linux）\n"
               "  配置文件缺少时用默认值；秘密只存放在系统的凭据库：%3，\n"
               "  从不写进文件、日志或窗口。\n"
               "\n"
               "参数错误时显示用法并以退出码 2 结束。Qt 自己的设置用环境变量给出"
               "（例如 QT_QPA_PLATFORM）。")
               .arg(driveC, defaultConfigFile(), secrets);
}

int storeSecretFromInput(const QString &name, CredentialStore &store, std::FILE *input,
                         std::FILE *out)
{
    std::string line;
    {
        // The block ends echoOff's life as soon as the line is read, before anything is stored or
        // reported.
        EchoOff echoOff(input);
        if (echoOff.active())
            std::fprintf(out, "%s",
                         qPrintable(QStringLiteral("请输入 %1（输入时不显示）：").arg(name)));
        // The prompt has no line end, so it is flushed before the read blocks.
        std::fflush(out);
        // An int keeps EOF apart from the byte 0xFF. Input that ends without a newline still
        // counts as a line.
        int c;
        while ((c = std::fgetc(input)) != EOF && c != '\n')
            line.push_back(static_cast<char>(c));
        if (echoOff.active()) std::fprintf(out, "\n");
    }
    // Input with Windows line ends, "abc\r\n", leaves "abc\r" here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const QString value = QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
    // The raw bytes are overwritten only after value has been decoded from them.
    std::fill(line.begin(), line.end(), '\0');
    // Empty input returns before the store is touched.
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
