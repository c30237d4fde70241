#pragma once

#include <QByteArray>
#include <QString>

namespace site {

// What tells one file from another put at the same path later: its volume and its number there
// ("gone" when there is none).
QByteArray fileIdentity(const QString &path);

} // namespace site
