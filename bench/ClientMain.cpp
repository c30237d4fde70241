/*
 * Starts the client for benchmarks: clientFromArguments() builds it from a command line with its
 * message boxes printed, and openTvPlayer() then runs the start-up and hands back the player's
 * window.
 */
#include "ClientMain.h"

#include "BenchSupport.h"

#include "app/Client.h"
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "core/AppContext.h"
#include "platform/Failure.h"
#include "platform/SiteWindow.h"

#include <cstdio>

namespace site::bench {

std::unique_ptr<Client> clientFromArguments(const QStringList &arguments)
{
    QString error;
    const auto options = parseCommandLine(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return nullptr;
    }
    try {
        return makeClient(*options, std::make_unique<PrintingDialogs>());
    } catch (const Failure &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return nullptr;
    }
}

SiteWindow *openTvPlayer(AppContext &ctx)
{
    // Any other first window counts as failure, so that figures are not taken from the wrong one.
    if (runMain(ctx) != FirstWindow::TvPlayer) {
        std::fprintf(stderr, "start-up did not open the TV player\n");
        return nullptr;
    }
    return ctx.windows.find(WindowName::TvPlayer);
}

} // namespace site::bench
