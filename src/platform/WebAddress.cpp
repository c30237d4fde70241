/*
 * Turns a string into an http or https address or into a refusal that names it. checkWebAddress
 * runs parse, which judges scheme, host and port as plain text before QUrl reads the value; from
 * there on an invalid QUrl is the mark of a refusal. text() and readable() go through url(), so
 * asking a refused value for its address throws Failure instead of giving an empty string.
 */
#include "platform/WebAddress.h"

#include "platform/Failure.h"

#include <QRegularExpression>
#include <algorithm>

namespace site {

namespace {

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
}

// A host name: dot-separated labels of letters, digits, '-' and '_' (machine names carry them).
bool isHostName(const QString &host)
{
    if (host.isEmpty()) return false;
    // split keeps empty parts, so "a..b", ".a" and "a." each give an empty label and are refused.
    for (const QString &label : host.split(QLatin1Char('.'))) {
        if (label.isEmpty()) return false;
        for (QChar c : label) {
            // isLetterOrNumber goes by Unicode, so names outside ASCII pass here and QUrl encodes
            // them later.
            if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
                return false;
        }
    }
    return true;
}

bool isPort(const QString &port)
{
    // The limit of five digits keeps toInt from overflowing. "00080" passes as 80, while "0" and
    // "65536" match here and fail the range test.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(port).hasMatch()) return false;
    const int n = port.toInt();
    return n >= 1 && n <= 65535;
}

// The address to use, or an invalid URL.
QUrl parse(const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty() || std::any_of(text.begin(), text.end(), isControl)) return {};
    // Only a name followed by "://" counts as a scheme. "javascript:0/x" does not match, so it is
    // read as host and port, and port 0 refuses it.
    static const QRegularExpression schemeAtStart(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch scheme = schemeAtStart.match(text);
    QString rest = text;
    QString schemeName = QStringLiteral("http");
    if (scheme.hasMatch()) {
        schemeName = scheme.captured(1).toLower();
        if (schemeName != QLatin1String("http") && schemeName != QLatin1String("https")) return {};
        rest = text.mid(scheme.capturedLength());
    }
    // The authority ends at the first of these: "media.example:8080/a?b=%20" gives
    // "media.example:8080". The strict tests below therefore leave a percent sign or "@" in the
    // path or query alone.
    static const QRegularExpression authorityEnd(QStringLiteral("[/?#]"));
    qsizetype end = rest.indexOf(authorityEnd);
    if (end < 0) end = rest.size();
    const QString authority = rest.left(end);
    // No user part, no share or drive, nothing encoded or blank where the host is decided.
    static const QRegularExpression refused(QStringLiteral("[\\\\@%\\s]"));
    if (authority.isEmpty() || authority.contains(refused)) return {};

    QString host = authority;
    bool hasPort = false;
    bool bracketed = false;
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        if (close < 0) return {};
        // The brackets stay part of the host. What stands between them is not checked here but
        // left to QUrl's validity test at the end.
        host = authority.left(close + 1);
        const QString after = authority.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':')) || !isPort(after.mid(1))) return {};
            hasPort = true;
        }
        bracketed = true;
    } else if (const qsizetype colon = authority.indexOf(QLatin1Char(':')); colon >= 0) {
        host = authority.left(colon);
        if (!isPort(authority.mid(colon + 1))) return {};
        hasPort = true;
    }
    if (!bracketed && !isHostName(host)) return {};
    // Without a scheme, "name:digits" could as well be a scheme or a drive letter: only a
    // dotted name, an IPv4 address or localhost is taken as the host there.
    if (!scheme.hasMatch() && hasPort && !bracketed && !host.contains(QLatin1Char('.')) &&
        host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return {};

    // Tolerant mode encodes characters such as a blank in the path instead of refusing them. The
    // tests after it look at the scheme and host as QUrl itself understood them.
    const QUrl url(schemeName + QStringLiteral("://") + rest, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return {};
    return url;
}

} // namespace

QUrl CheckedAddress::url() const
{
    if (!accepted()) throw Failure(m_refusal);
    return m_url;
}

QString CheckedAddress::text() const
{
    // The fully encoded form is ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(url().toEncoded(QUrl::FullyEncoded));
}

QString CheckedAddress::readable() const
{
    return url().toString();
}

CheckedAddress checkWebAddress(const QString &value)
{
    CheckedAddress checked;
    checked.m_url = parse(value);
    if (!checked.m_url.isValid()) checked.m_refusal = refusedAddressText(value);
    return checked;
}

QString refusedAddressText(const QString &value)
{
    return QStringLiteral("“%1”不是 http 或 https 网址，没有打开。").arg(value);
}

} // namespace site
