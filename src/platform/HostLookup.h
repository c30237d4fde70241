#pragma once

#include <QString>
#include <optional>

namespace site {

// The first IPv4 address of a host name (a dotted address resolves to itself), or the empty
// text when the name does not resolve.
QString resolveHost(const QString &host);

// "a.b.c.d" of an IPv4 address's four bytes, in network order.
QString dottedAddress(const unsigned char (&bytes)[4]);

int hiByte(int value);
int loByte(int value);

// The checks of the socket library's start-up record: the message to show before ending the
// program, or nothing when the library is usable.
std::optional<QString> socketCheckMessage(int grantedVersion, int maxSockets);

// Starts the socket library where there is one (Windows). On failure it shows the message and
// returns false: the caller ends the program. Elsewhere it always succeeds.
class Dialogs;
bool startSockets(Dialogs &dialogs);

} // namespace site
