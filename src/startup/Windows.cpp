/*
 * Ties each window name to a factory in the context's registry. Adding a factory constructs no
 * window by itself; every call of one makes a new window.
 */
#include "startup/Windows.h"

#include "players/ServerDataWindow.h"
#include "players/TvPlayerWindow.h"
#include "players/VideoWindow.h"
#include "settings/InitialisationWindow.h"
#include "settings/SettingsWindow.h"
#include "startup/AppContext.h"
#include "tunnel/TunnelConfigWindow.h"
#include "tunnel/TunnelLauncherWindow.h"

namespace site {

void registerWindows(AppContext &ctx)
{
    // The lambdas hold ctx by reference, so it must outlive any call to them. They return a plain
    // pointer and keep none, leaving ownership to whoever calls.
    ctx.windows.add(QStringLiteral("music"), [&ctx] { return new TvPlayerWindow(ctx); });
    ctx.windows.add(QStringLiteral("musickqserver_data_Data"),
                    [&ctx] { return new ServerDataWindow(ctx); });
    ctx.windows.add(QStringLiteral("musicav"), [&ctx] { return new V318Window(ctx); });
    ctx.windows.add(QStringLiteral("av2"), [&ctx] { return new Av2Window(ctx); });
    ctx.windows.add(QStringLiteral("csh"), [&ctx] { return new InitialisationWindow(ctx); });
    ctx.windows.add(QStringLiteral("sys"), [&ctx] { return new SettingsWindow(ctx); });
    ctx.windows.add(QStringLiteral("sz"), [&ctx] { return new TunnelConfigWindow(ctx); });
    ctx.windows.add(QStringLiteral("frpc"), [&ctx] { return new TunnelLauncherWindow(ctx); });
}

} // namespace site
