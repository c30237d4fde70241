#include "platform/CredentialStore.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/ProgramStarter.h"
#include "startup/AppContext.h"
#include "startup/CommandLine.h"
#include "startup/Startup.h"
#include "startup/Windows.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Qt 6.4 aborts when the chosen media backend cannot load; FFmpeg's is always installed.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("siteclient"));

    QString error;
    const auto options = site::parseCommandLine(QApplication::arguments(), &error);
    if (!options) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    site::ClientConfig config;
    try {
        config = site::ClientConfig::load(options->configFile);
    } catch (const site::Failure &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    QApplication::setApplicationDisplayName(config.text(QStringLiteral("ProgramTitle")));

    site::QtDialogs dialogs(config.text(QStringLiteral("ProgramTitle")));
    site::DriveC drive(options->driveC);
    site::SystemProgramStarter starter(drive);
    site::KeychainStore secrets;
    site::AppContext ctx(config, drive, dialogs, starter, secrets);
    site::registerWindows(ctx);

    if (site::runMain(ctx) == site::FirstWindow::None)
        return 1;
    return QApplication::exec();
}
