#include "platform/HostLookup.h"

#include "platform/Dialogs.h"

#include <QHostAddress>
#include <QHostInfo>

#ifdef Q_OS_WIN
#include <winsock2.h>
#endif

namespace site {

QString resolveHost(const QString &host)
{
    if (host.isEmpty()) return {};
    QHostAddress literal;
    if (literal.setAddress(host) && literal.protocol() == QAbstractSocket::IPv4Protocol)
        return literal.toString();
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.error() != QHostInfo::NoError) return {};
    for (const QHostAddress &a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) return a.toString();
    }
    return {};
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
