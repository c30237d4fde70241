#include "startup/CommandLine.h"

#include "platform/DriveC.h"

#include <QStandardPaths>

namespace site {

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
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        const bool driveC = a == QLatin1String("--drive-c");
        const bool config = a == QLatin1String("--config");
        if ((driveC || config) && i + 1 < arguments.size()) {
            const QString value = arguments.at(++i);
            if (driveC && !DriveC::isWindows())
                options.driveC = value;
            else if (config)
                options.configFile = value;
            continue;
        }
        if (error)
            *error = QStringLiteral("用法：siteclient [--drive-c 文件夹] [--config 配置文件]\n不认识的参数：%1").arg(a);
        return std::nullopt;
    }
    return options;
}

} // namespace site
