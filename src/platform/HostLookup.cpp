#include "platform/HostLookup.h"

#include "platform/Dialogs.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#endif

namespace site {

QString resolveHost(const QString &host)
{
    if (host.isEmpty()) return {};
    // The resolver itself rather than Qt Network: one call at start-up does not justify loading
    // that library and its Kerberos and proxy dependencies before the first window.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found) return {};
    QString address;
    for (const addrinfo *a = found; a && address.isEmpty(); a = a->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(a->ai_addr);
        if (a->ai_family == AF_INET && inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            address = QString::fromLatin1(text);
    }
    freeaddrinfo(found);
    return address;
}

int hiByte(int value)
{
    return (value / 256) & 0xFF;
}

int loByte(int value)
{
    return value & 0xFF;
}

std::optional<QString> socketCheckMessage(int grantedVersion, int maxSockets)
{
    const int major = loByte(grantedVersion);
    const int minor = hiByte(grantedVersion);
    if (major < 1 || (major == 1 && minor < 1))
        return QStringLiteral("Windows Sockets版本 %1.%2 不被winsock.dll支持 ")
            .arg(major)
            .arg(minor);
    if (maxSockets < 1) return QStringLiteral("这个系统需要的最少Sockets数为 1");
    return std::nullopt;
}

bool startSockets(Dialogs &dialogs)
{
#ifdef Q_OS_WIN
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
#else
    Q_UNUSED(dialogs);
    return true;
#endif
}

} // namespace site
