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
#include <memory>

int main(int argc, char *argv[])
{
    // Qt 6.4 aborts when the chosen media backend cannot load. GStreamer's is installed with
    // Qt Multimedia and, unlike 6.4's FFmpeg backend, plays without a sound device.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
    // Storing a secret needs no window system: it runs from a terminal and exits.
    const bool secretOnly = site::wantsSetSecret(argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (secretOnly)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("siteclient"));

    QString error;
    const auto options = site::parseCommandLine(QCoreApplication::arguments(), &error);
    if (!options) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    if (!options->setSecret.isEmpty()) {
        site::KeychainStore store;
        return site::storeSecretFromInput(options->setSecret, store, stdin, stdout);
    }
    site::ClientConfig config;
    try {
        config = site::ClientConfig::load(options->configFile);
    } catch (const site::Failure &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }

    site::QtDialogs dialogs(config.text(QStringLiteral("ProgramTitle")));
    site::DriveC drive(options->driveC);
    site::SystemProgramStarter starter(drive);
    site::KeychainStore secrets;
    site::AppContext ctx(config, drive, dialogs, starter, secrets);
    site::registerWindows(ctx);

    if (site::runMain(ctx) == site::FirstWindow::None) return 1;
    return QApplication::exec();
}
