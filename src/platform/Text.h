#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace site {

// Leading and trailing spaces removed (spaces only), as the system's files keep their values.
QString trimSpaces(const QString &text);

// The lines of a text that are not exactly empty; CR LF, LF and a lone CR all end a line.
QStringList nonEmptyLines(const QString &text);

// A value in its default text form; null adds nothing.
QString displayText(const QVariant &value);

} // namespace site
