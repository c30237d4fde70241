#include "app/Windows.h"

#include "hub/HubWindow.h"
#include "players/Mp3Window.h"
#include "players/ServerDataWindow.h"
#include "players/TvPlayerWindow.h"
#include "players/VideoWindow.h"
#include "settings/InitialisationWindow.h"
#include "settings/SettingsWindow.h"
#include "core/AppContext.h"
#include "tunnel/TunnelConfigWindow.h"
#include "tunnel/TunnelLauncherWindow.h"
#include "web/BrowserWindows.h"
#include "web/OfficeLoginWindow.h"
#include "web/StatusPageWindow.h"

namespace site {

void registerWindows(AppContext &ctx)
{
    ctx.windows.add(QStringLiteral("music"), [&ctx] { return new TvPlayerWindow(ctx); });
    ctx.windows.add(QStringLiteral("musickqserver_data_Data"),
                    [&ctx] { return new ServerDataWindow(ctx); });
    ctx.windows.add(QStringLiteral("musicav"),
                    [&ctx] { return new VideoWindow(ctx, VideoKind::v318()); });
    ctx.windows.add(QStringLiteral("av2"),
                    [&ctx] { return new VideoWindow(ctx, VideoKind::av2()); });
    ctx.windows.add(QStringLiteral("mp3"), [&ctx] { return new Mp3Window(ctx); });
    ctx.windows.add(QStringLiteral("csh"), [&ctx] { return new InitialisationWindow(ctx); });
    ctx.windows.add(QStringLiteral("sys"), [&ctx] { return new SettingsWindow(ctx); });
    ctx.windows.add(QStringLiteral("sz"), [&ctx] { return new TunnelConfigWindow(ctx); });
    ctx.windows.add(QStringLiteral("frpc"), [&ctx] { return new TunnelLauncherWindow(ctx); });
    // Page windows: each loads the browser engine with its first page.
    ctx.windows.add(QStringLiteral("sc"), [&ctx] { return new VideoUploadWindow(ctx); });
    ctx.windows.add(QStringLiteral("sc2"), [&ctx] { return makeServerUploadWindow(ctx); });
    ctx.windows.add(QStringLiteral("mp3sc"), [&ctx] { return makeMusicUploadWindow(ctx); });
    ctx.windows.add(QStringLiteral("xz"), [&ctx] { return makeColumnWindow(ctx); });
    ctx.windows.add(QStringLiteral("oa2"), [&ctx] { return new StatusPageWindow(ctx); });
    ctx.windows.add(QStringLiteral("webmyie"), [&ctx] { return new OfficeLoginWindow(ctx); });
    ctx.windows.add(QStringLiteral("tessavane"), [&ctx] { return new HubWindow(ctx); });
}

} // namespace site
