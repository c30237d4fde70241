#pragma once

#include <QString>
#include <QUrl>

namespace site {

// Pages opened and media played from the catalogue are web addresses: http or https with a host.
// A value without a scheme ("127.0.0.1:6818/page.asp") is taken as http, as the forms build them.
// Anything else (file:, javascript:, chrome:, a relative address) is refused.
bool isWebAddress(const QString &address);

// The address as a URL. Throws Failure with refusedAddressText() when it is no web address.
QUrl webAddress(const QString &address);

// The message that names a refused value.
QString refusedAddressText(const QString &address);

} // namespace site
