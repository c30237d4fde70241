#include "startup/Windows.h"

#include "players/TvPlayerWindow.h"
#include "startup/AppContext.h"

namespace site {

void registerWindows(AppContext &ctx)
{
    ctx.windows.add(QStringLiteral("music"), [&ctx] { return new TvPlayerWindow(ctx); });
}

} // namespace site
