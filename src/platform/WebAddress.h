#pragma once

#include <QString>
#include <QUrl>

namespace site {

// A value checked as a web address: the address to use, or the refusal that names the value.
// Callers hand on only what the check returns, never the value they gave it.
class CheckedAddress
{
public:
    bool accepted() const { return m_url.isValid(); }
    // The address to use: http or https, a host, everything else encoded. Throws Failure with
    // the refusal when the value was refused.
    QUrl url() const;
    // The same as text, encoded: ASCII only, no blank, no quote; one argument for a command
    // line, an address for a page.
    QString text() const;
    // The same as text, decoded where that is unambiguous, for what the user reads (a played
    // title's address in a caption).
    QString readable() const;
    // "“value”不是 http 或 https 网址，没有打开。"; empty when accepted.
    QString refusal() const { return m_refusal; }

private:
    friend CheckedAddress checkWebAddress(const QString &value);
    QUrl m_url;
    QString m_refusal;
};

// Pages opened and media played from the catalogue are web addresses: http or https with a
// host. A value without a scheme ("127.0.0.1:6818/page.asp", "media.example/x") is taken as
// http, as the forms build them; such a value names a host (a dotted name, an IPv4 address or
// localhost when a port follows) and a port from 1 to 65535, so that "javascript:0/…",
// "C:0/…" and the like are refused rather than read as a host and a port. Surrounding blanks
// are dropped; anything else (another scheme, a relative address, a drive or a share, a blank
// or control character before the path, a percent sign in the scheme or the host) is refused.
CheckedAddress checkWebAddress(const QString &value);

// The message that names a refused value.
QString refusedAddressText(const QString &value);

} // namespace site
