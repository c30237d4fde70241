#include "platform/HostLookup.h"

#include "platform/Dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <winsock2.h>
#include <ws2tcpip.h>

namespace site {

namespace {

QString firstAddress(const std::wstring &name, int flags)
{
    ADDRINFOW hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    ADDRINFOW *found = nullptr;
    if (GetAddrInfoW(name.c_str(), nullptr, &hints, &found) != 0 || !found) return {};
    QString address;
    for (const ADDRINFOW *a = found; a && address.isEmpty(); a = a->ai_next) {
        if (a->ai_family != AF_INET) continue;
        unsigned char bytes[4];
        std::memcpy(bytes, &reinterpret_cast<const sockaddr_in *>(a->ai_addr)->sin_addr, 4);
        address = dottedAddress(bytes);
    }
    FreeAddrInfoW(found);
    return address;
}

} // namespace

QString resolveHost(const QString &host)
{
    if (host.isEmpty()) return {};
    // The name in UTF-16: the ANSI call would read UTF-8 bytes in the code page (936), and a
    // Chinese computer name would never be found.
    const std::wstring name = host.toStdWString();
    QString address = firstAddress(name, 0);
    // Windows may turn a name that is not ASCII into its IDN form for DNS; a computer on the
    // LAN (hosts file, NetBIOS, LLMNR, the office's own DNS) is known by the name itself.
    const bool ascii = std::all_of(host.cbegin(), host.cend(),
                                   [](QChar c) { return c.unicode() < 0x80; });
    if (address.isEmpty() && !ascii) address = firstAddress(name, AI_DISABLE_IDN_ENCODING);
    return address;
}

bool startSockets(Dialogs &dialogs)
{
    WSADATA data;
    if (WSAStartup(0x0101, &data) != 0) {
        dialogs.message(QStringLiteral("Winsock.dll 没有反应."));
        return false;
    }
    if (auto msg = socketCheckMessage(data.wVersion, static_cast<short>(data.iMaxSockets))) {
        dialogs.message(*msg);
        return false;
    }
    return true;
}

} // namespace site
