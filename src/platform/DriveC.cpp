/*
 * Recognises drive C paths written with either slash and moves them under the root folder the
 * object holds; other text passes through unchanged.
 */
#include "platform/DriveC.h"

#include <QDir>

namespace site {

DriveC::DriveC(QString root) : m_root(std::move(root)) {}

bool DriveC::isDriveCPath(const QString &text)
{
    return text.size() >= 3 && text.at(0).toLower() == QLatin1Char('c') &&
           text.at(1) == QLatin1Char(':') &&
           (text.at(2) == QLatin1Char('\\') || text.at(2) == QLatin1Char('/'));
}

QString DriveC::path(const QString &windowsPath) const
{
    if (!isDriveCPath(windowsPath)) return windowsPath;
    QString rest = windowsPath.mid(3);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // cleanPath collapses the double slash that a root such as "C:/" produces here.
    return QDir::cleanPath(m_root + QLatin1Char('/') + rest);
}

} // namespace site
