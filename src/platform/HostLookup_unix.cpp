#include "platform/HostLookup.h"

#include <QtGlobal>

#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace site {

QString resolveHost(const QString &host)
{
    if (host.isEmpty()) return {};
    // The resolver itself rather than Qt Network: one call at start-up does not justify loading
    // that library and its Kerberos and proxy dependencies before the first window. Names are
    // UTF-8 here, as the hosts file and the resolver have them.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found) return {};
    QString address;
    for (const addrinfo *a = found; a && address.isEmpty(); a = a->ai_next) {
        if (a->ai_family != AF_INET) continue;
        unsigned char bytes[4];
        std::memcpy(bytes, &reinterpret_cast<const sockaddr_in *>(a->ai_addr)->sin_addr, 4);
        address = dottedAddress(bytes);
    }
    freeaddrinfo(found);
    return address;
}

bool startSockets(Dialogs &)
{
    return true;
}

} // namespace site
