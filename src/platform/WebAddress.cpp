#include "platform/WebAddress.h"

#include "platform/Failure.h"

#include <QRegularExpression>

namespace site {

namespace {

QUrl parse(const QString &address)
{
    const QString text = address.trimmed();
    // Tolerant: the site's own addresses carry characters such as '|' in their queries; the
    // scheme and the host decide.
    QUrl url(text, QUrl::TolerantMode);
    // "host:port/path" parses with the host as its scheme; a value without "//" after its
    // scheme is taken as http, as the browser does with a typed address.
    const int colon = text.indexOf(QLatin1Char(':'));
    const bool schemeGiven = url.isValid() && !url.scheme().isEmpty() && colon > 0 &&
                             text.mid(colon, 3) == QLatin1String("://");
    if (!schemeGiven) {
        // Only a value that starts like a host name can be such an address.
        if (text.isEmpty() || !text.at(0).isLetterOrNumber()) return {};
        // A colon before the path is a port ("host:6818/x") or else ends a scheme
        // ("javascript:...", "mailto:...", "http:x"), which is refused whatever its name.
        const qsizetype hostEnd = text.indexOf(QRegularExpression(QStringLiteral("[:/?#]")));
        if (hostEnd >= 0 && text.at(hostEnd) == QLatin1Char(':')) {
            qsizetype portEnd = text.indexOf(QRegularExpression(QStringLiteral("[/?#]")), hostEnd);
            if (portEnd < 0) portEnd = text.size();
            const QString port = text.mid(hostEnd + 1, portEnd - hostEnd - 1);
            static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
            if (!digits.match(port).hasMatch()) return {};
        }
        url = QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
    }
    return url;
}

} // namespace

bool isWebAddress(const QString &address)
{
    const QUrl url = parse(address);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QUrl webAddress(const QString &address)
{
    if (!isWebAddress(address)) throw Failure(refusedAddressText(address));
    return parse(address);
}

QString refusedAddressText(const QString &address)
{
    return QStringLiteral("“%1”不是 http 或 https 网址，没有打开。").arg(address);
}

} // namespace site
