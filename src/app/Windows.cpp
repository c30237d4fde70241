/*
 * Fills the context's window registry with one builder for each window name used below. A builder
 * makes its window only when it is called, and passes it the same context that holds the registry.
 * The builders capture that context by reference, so it must outlive every call to them. Each
 * hands back a bare pointer and keeps none itself, which leaves the window's ownership to the
 * caller.
 */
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
    ctx.windows.add(WindowName::TvPlayer, [&ctx] { return new TvPlayerWindow(ctx); });
    ctx.windows.add(WindowName::ServerData, [&ctx] { return new ServerDataWindow(ctx); });
    // V318Video and Av2Video share one window class; only the kind passed in tells them apart.
    ctx.windows.add(WindowName::V318Video,
                    [&ctx] { return new VideoWindow(ctx, VideoKind::v318()); });
    ctx.windows.add(WindowName::Av2Video,
                    [&ctx] { return new VideoWindow(ctx, VideoKind::av2()); });
    ctx.windows.add(WindowName::MyMusic, [&ctx] { return new Mp3Window(ctx); });
    ctx.windows.add(WindowName::Initialisation, [&ctx] { return new InitialisationWindow(ctx); });
    ctx.windows.add(WindowName::Settings, [&ctx] { return new SettingsWindow(ctx); });
    ctx.windows.add(WindowName::TunnelConfig, [&ctx] { return new TunnelConfigWindow(ctx); });
    ctx.windows.add(WindowName::TunnelLauncher, [&ctx] { return new TunnelLauncherWindow(ctx); });
    // Page windows: each loads the browser engine with its first page.
    ctx.windows.add(WindowName::VideoUpload, [&ctx] { return new VideoUploadWindow(ctx); });
    // This builder and the next two call a make function, so the window's concrete type is chosen
    // there, not here.
    ctx.windows.add(WindowName::ServerUpload, [&ctx] { return makeServerUploadWindow(ctx); });
    ctx.windows.add(WindowName::MusicUpload, [&ctx] { return makeMusicUploadWindow(ctx); });
    ctx.windows.add(WindowName::Columns, [&ctx] { return makeColumnWindow(ctx); });
    ctx.windows.add(WindowName::StatusPage, [&ctx] { return new StatusPageWindow(ctx); });
    ctx.windows.add(WindowName::OfficeLogin, [&ctx] { return new OfficeLoginWindow(ctx); });
    ctx.windows.add(WindowName::Hub, [&ctx] { return new HubWindow(ctx); });
}

} // namespace site
