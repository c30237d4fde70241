/*
 * Judges the socket library's start-up values and formats IPv4 bytes as text for the
 * platform-specific lookups.
 */
#include "platform/HostLookup.h"

namespace site {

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
    // The major version is in the low byte: 0x0101 is 1.1 and passes, 0x0001 is 1.0 and is
    // refused.
    const int major = loByte(grantedVersion);
    const int minor = hiByte(grantedVersion);
    if (major < 1 || (major == 1 && minor < 1))
        return QStringLiteral("Windows Sockets版本 %1.%2 不被winsock.dll支持 ")
            .arg(major)
            .arg(minor);
    if (maxSockets < 1) return QStringLiteral("这个系统需要的最少Sockets数为 1");
    return std::nullopt;
}

QString dottedAddress(const unsigned char (&bytes)[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

} // namespace site
