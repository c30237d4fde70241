/*
 * Ties the shared state to the window registry, takes both down in order, and derives from the
 * configuration what the catalogue needs. The backend choice decides what a connection is opened
 * with and whether a password is needed at all.
 */
#include "core/AppContext.h"

#include "catalogue/CatalogueThreads.h"
#include "platform/CredentialStore.h"
#include "platform/Dialogs.h"
#include "platform/HostLookup.h"

namespace site {

AppContext::AppContext(ClientConfig config_, DriveC drive_, Dialogs &dialogs_,
                       ProgramStarter &starter_, CredentialStore &secrets_)
    : config(std::move(config_)), drive(std::move(drive_)), dialogs(dialogs_), starter(starter_),
      secrets(secrets_), windows(dialogs_), resolve(&resolveHost)
{
    windows.setPlaces(&places);
}

AppContext::~AppContext()
{
    // The members are still alive in this body, so windows that use the context can close before
    // it goes.
    windows.closeAll();
    joinStoppedCatalogueThreads();
}

CatalogueBackend AppContext::backend() const
{
    CatalogueBackend b;
    b.embedded = config.backend == ClientConfig::Backend::Embedded;
    b.folder = config.catalogueFolder;
    return b;
}

SettingsFile AppContext::settingsFile() const
{
    return SettingsFile(drive.path(SettingsFile::kWindowsPath));
}

QString AppContext::databasePassword()
{
    if (config.backend == ClientConfig::Backend::Embedded) return {};
    if (m_databasePassword) return *m_databasePassword;
    std::optional<QString> stored = secrets.read(kDatabasePassword);
    if (!stored) {
        stored =
            dialogs.input(QStringLiteral("请输入数据库登录 sa 的密码（保存在系统的凭据库中）："),
                          QStringLiteral("数据库密码"), true);
        // A cancelled or empty answer is not stored, so a later run asks again; this run keeps it
        // as an empty text and asks no more.
        if (stored && !stored->isEmpty()) secrets.write(kDatabasePassword, *stored);
    }
    m_databasePassword = stored.value_or(QString());
    return *m_databasePassword;
}

} // namespace site
