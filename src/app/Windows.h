#pragma once

namespace site {

class AppContext;

// Tells the window registry how to build every window this build has.
void registerWindows(AppContext &ctx);

} // namespace site
