#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace site {

struct CommandLineOptions
{
    QString driveC;       // the folder that stands for drive C (not on Windows)
    QString configFile;   // the client's own configuration
    QString setSecret;    // --set-secret NAME: store that secret from standard input and exit
    bool help = false;    // --help: print helpText() and exit
    bool version = false; // --version: print versionText() and exit
    // --keep-log FILE --while-pid PID: keep that log bounded while the process runs, then exit
    // (the client starts this itself for the tunnel client it leaves running).
    QString keepLog;
    qint64 whilePid = 0;
};

class CredentialStore;

// Parses --drive-c DIR, --config FILE, --set-secret NAME (DatabasePassword or VideoAccessCode),
// --keep-log FILE with --while-pid PID, --help and --version. On a bad command line returns
// nothing and puts the usage and the reason into error.
std::optional<CommandLineOptions> parseCommandLine(const QStringList &arguments, QString *error);
QString defaultConfigFile();

// Every option with one line each, and the files the client uses.
QString helpText();
// "siteclient " and the version of this build.
QString versionText();

// Reads one line from input, without echo when it is a terminal, and stores it as the named
// secret. Says on out whether the store kept it; returns the program's exit code.
int storeSecretFromInput(const QString &name, CredentialStore &store, std::FILE *input,
                         std::FILE *out);

} // namespace site
