#include "app/Client.h"

#include "app/Windows.h"
#include "catalogue/Connection.h"
#include "platform/CredentialStore.h"
#include "platform/Dialogs.h"
#include "platform/ProgramStarter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QThreadPool>

namespace site {

namespace {

void loadImageReaders()
{
    // Reading the first picture (the style draws some frames from pictures) loads every image
    // format plugin: reading a one-pixel picture does the same.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(1, 1, QImage::Format_ARGB32).save(&buffer, "PNG");
    QImage::fromData(png, "PNG");
}

} // namespace

std::unique_ptr<Client> makeClient(const CommandLineOptions &options,
                                   std::unique_ptr<Dialogs> dialogs)
{
    const ClientConfig config = ClientConfig::load(options.configFile);
    auto client = std::make_unique<Client>();
    client->dialogs = dialogs ? std::move(dialogs)
                              : std::make_unique<QtDialogs>(config.text(ConfigText::ProgramTitle));
    const DriveC drive(options.driveC);
    client->starter = std::make_unique<SystemProgramStarter>(drive);
    client->secrets = std::make_unique<KeychainStore>();
    client->ctx = std::make_unique<AppContext>(config, drive, *client->dialogs, *client->starter,
                                               *client->secrets);
    // The catalogue is opened right after, and then the first window painted: the catalogue's
    // driver, then the image readers the style's pictures go through, load meanwhile.
    QThreadPool::globalInstance()->start([backend = client->ctx->backend()] {
        Connection::loadDriver(backend);
        loadImageReaders();
    });
    client->ctx->store.open(StateStore::fileNameIn(QFileInfo(options.configFile).absolutePath()));
    registerWindows(*client->ctx);
    return client;
}

} // namespace site
