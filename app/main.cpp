#include "platform/CredentialStore.h"
#include "platform/Failure.h"
#include "startup/Client.h"
#include "startup/Fonts.h"
#include "startup/Startup.h"

#include <QApplication>
#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    site::chooseMediaBackend();
    // Storing a secret needs no window system: it runs from a terminal and exits.
    const bool secretOnly = site::wantsSetSecret(argc, argv);
    if (!secretOnly) site::startFontWarmUp();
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
    std::unique_ptr<site::Client> client;
    try {
        client = site::makeClient(*options);
    } catch (const site::Failure &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    if (site::runMain(*client->ctx) == site::FirstWindow::None) return 1;
    return QApplication::exec();
}
