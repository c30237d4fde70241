#pragma once

#include "app/CommandLine.h"
#include "core/AppContext.h"
#include "platform/CredentialStore.h"
#include "platform/Dialogs.h"
#include "platform/ProgramStarter.h"
#include "platform/SystemStart.h"

#include <QString>
#include <memory>

namespace site {

// The client as main assembles it: configuration, platform services, the shared context and
// every window, ready for runMain.
struct Client
{
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<ProgramStarter> starter;
    std::unique_ptr<CredentialStore> secrets;
    std::unique_ptr<AppContext> ctx;
};

// Reads the configuration named by the options and builds the client. Without dialogs of the
// caller's, message boxes are Qt's. Throws Failure on a bad configuration.
std::unique_ptr<Client> makeClient(const CommandLineOptions &options,
                                   std::unique_ptr<Dialogs> dialogs = nullptr);

} // namespace site
