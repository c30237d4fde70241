#include "app/Client.h"

#include "platform/CredentialStore.h"
#include "platform/Dialogs.h"
#include "platform/ProgramStarter.h"
#include "app/Windows.h"

#include <QFileInfo>

namespace site {

std::unique_ptr<Client> makeClient(const CommandLineOptions &options,
                                   std::unique_ptr<Dialogs> dialogs)
{
    const ClientConfig config = ClientConfig::load(options.configFile);
    auto client = std::make_unique<Client>();
    client->dialogs =
        dialogs ? std::move(dialogs)
                : std::make_unique<QtDialogs>(config.text(ConfigText::ProgramTitle));
    const DriveC drive(options.driveC);
    client->starter = std::make_unique<SystemProgramStarter>(drive);
    client->secrets = std::make_unique<KeychainStore>();
    client->ctx = std::make_unique<AppContext>(config, drive, *client->dialogs, *client->starter,
                                               *client->secrets);
    client->ctx->store.open(StateStore::fileNameIn(QFileInfo(options.configFile).absolutePath()));
    registerWindows(*client->ctx);
    return client;
}

void chooseMediaBackend()
{
#ifndef Q_OS_WIN
    // GStreamer's backend comes with Qt Multimedia and, unlike 6.4's FFmpeg backend, plays
    // without a sound device. Windows has Media Foundation's, which Qt takes on its own.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
#endif
}

} // namespace site
