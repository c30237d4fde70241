#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace site {

struct CommandLineOptions
{
    QString driveC;     // the folder that stands for drive C (not on Windows)
    QString configFile; // the client's own configuration
};

// Parses --drive-c DIR and --config FILE. On a bad command line returns nothing and puts the
// reason into error.
std::optional<CommandLineOptions> parseCommandLine(const QStringList &arguments, QString *error);
QString defaultConfigFile();

} // namespace site
