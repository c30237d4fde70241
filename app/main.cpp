#include "platform/CredentialStore.h"
#include "platform/Failure.h"
#include "platform/WatchedProcess.h"
#include "app/Application.h"
#include "app/Client.h"
#include "app/Startup.h"

#include <QApplication>
#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    // The command line is read before any application object, so that a wrong option, the help
    // and the version work without a display.
    const QStringList arguments = site::programArguments(argc, argv);
    QString error;
    const auto options = site::parseCommandLine(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    if (options->help || options->version) {
        std::printf("%s\n", qPrintable(options->help ? site::helpText() : site::versionText()));
        return 0;
    }
    if (!options->keepLog.isEmpty()) {
        // Started by a client that has exited and left its tunnel client running; needs no
        // application object.
        site::WatchedProcess::keepLog(options->keepLog, options->whilePid);
        return 0;
    }
    if (!options->setSecret.isEmpty()) {
        // Storing a secret needs no window system: it runs from a terminal and exits.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("siteclient"));
        site::KeychainStore store;
        return site::storeSecretFromInput(options->setSecret, store, stdin, stdout);
    }
    const std::unique_ptr<QApplication> app = site::makeApplication(argc, argv);
    std::unique_ptr<site::Client> client;
    try {
        client = site::makeClient(*options);
    } catch (const site::Failure &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    // A tunnel client still running when the client exits gets this program as its log keeper.
    client->ctx->tunnelClient.setLogKeeper(QCoreApplication::applicationFilePath());
    if (site::runMain(*client->ctx) == site::FirstWindow::None) return 1;
    return QApplication::exec();
}
