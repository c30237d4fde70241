/*
 * Trims, splits and formats text without changing its input: the scans move indices and copy out
 * only the pieces they return.
 */
#include "platform/Text.h"

#include <QDate>
#include <QDateTime>

namespace site {

QString trimSpaces(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    // Stops at b, so a text of spaces alone ends with b == e and gives an empty result.
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

QStringList nonEmptyLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    // Runs one step past the last character so that a final line without a break is added too:
    // "a\r\n\nb" gives "a" and "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text.at(i) != QLatin1Char('\n') && text.at(i) != QLatin1Char('\r')) continue;
        if (i > start) lines << text.mid(start, i - start);
        if (!end && text.at(i) == QLatin1Char('\r') && i + 1 < text.size() &&
            text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    return lines;
}

QString displayText(const QVariant &value)
{
    if (value.isNull() || !value.isValid()) return {};
    // Tested before the general case, since QVariant's own conversion puts a "T" between date and
    // time.
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString();
}

} // namespace site
