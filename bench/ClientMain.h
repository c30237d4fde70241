#pragma once

#include <QStringList>
#include <memory>

namespace site {
class AppContext;
class SiteWindow;
struct Client;
} // namespace site

namespace site::bench {

// The client this command line describes, made as main makes it, its message boxes printed;
// null, and why printed, when it cannot be made.
std::unique_ptr<Client> clientFromArguments(const QStringList &arguments);

// Starts as main does and returns the TV player it opened; null, and why printed, when start-up
// opened another window.
SiteWindow *openTvPlayer(AppContext &ctx);

} // namespace site::bench
