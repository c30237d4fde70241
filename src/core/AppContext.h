#pragma once

#include "catalogue/BackgroundCount.h"
#include "catalogue/Connection.h"
#include "platform/DriveC.h"
#include "platform/WatchedProcess.h"
#include "platform/MediaControls.h"
#include "platform/StateStore.h"
#include "platform/WindowPlaces.h"
#include "platform/WindowRegistry.h"
#include "core/AppState.h"
#include "core/ClientConfig.h"
#include "core/MusicCaption.h"
#include "core/SettingsFile.h"
#include "core/WindowNames.h"

#include <functional>
#include <optional>

namespace site {

class Dialogs;
class ProgramStarter;
class CredentialStore;

// Everything a window needs from the rest of the system: the shared state, the shared catalogue
// connection and the platform services. Tests build one with their doubles.
class AppContext
{
public:
    AppContext(ClientConfig config, DriveC drive, Dialogs &dialogs, ProgramStarter &starter,
               CredentialStore &secrets);

    ClientConfig config;
    DriveC drive;
    AppState state;
    // The TV player's caption, which doubles as the play mode of the server-data players.
    MusicCaption musicCaption;
    // The number of the entry the TV player shows; the TV player keeps it while it is open and
    // empties it when it goes. The column page reads it.
    QString tvPlayerEntry;
    Dialogs &dialogs;
    ProgramStarter &starter;
    CredentialStore &secrets;
    // Remembered state beside the client's configuration; nothing is kept until it is opened.
    StateStore store;
    WindowPlaces places{store};
    MediaControls mediaControls;
    WindowRegistry windows;
    // The shared catalogue connection: created empty, opened once by start-up.
    Connection catalogue;
    // The tunnel client started by the launcher (not on Windows): it lives as long as the
    // client, so a closed launcher leaves it running and the next one shows it.
    WatchedProcess tunnelClient;
    // Host lookup (the system resolver); tests may put a resolver of their own here.
    std::function<QString(const QString &)> resolve;
    // Counts off the user-interface thread; the context waits for them when it goes.
    BackgroundCounts counts;

    CatalogueBackend backend() const;
    // The shared connection as a worker thread can open it again.
    ConnectionSource catalogueSource() const { return {catalogue.connectionString(), backend()}; }
    SettingsFile settingsFile() const;
    QString text(ConfigText text) const { return config.text(text); }

    // DatabasePassword from the credential store. The first time, the user is asked with a
    // masked box and the answer is stored; the embedded catalogue needs none.
    QString databasePassword();

private:
    std::optional<QString> m_databasePassword;
};

} // namespace site
