/*
 * Renders SQL text for whichever of the two databases will run it. selectTop() and textLiteral()
 * build pieces from parts, while statementFor() converts a finished statement written in SQL
 * Server's form. All of it is plain text work that keeps no state between calls.
 */
#include "catalogue/Dialect.h"

#include <QRegularExpression>

namespace site {

QString selectTop(Dialect dialect, int n, const QString &rest)
{
    // The number is filled in before rest is joined on, so a "%1" inside rest is left alone.
    if (dialect == Dialect::SqlServer) return QStringLiteral("select top %1 ").arg(n) + rest;
    return QStringLiteral("select ") + rest + QStringLiteral(" limit %1").arg(n);
}

QString textLiteral(Dialect dialect, const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return (dialect == Dialect::SqlServer ? QStringLiteral("N'") : QStringLiteral("'")) + quoted +
           QLatin1Char('\'');
}

} // namespace site

namespace site {

namespace {

// Copies the statement and puts N before each literal with a character above 0x7f: t='é' becomes
// t=N'é', while t='e' and t=N'é' stay as they are.
QString markWideLiterals(const QString &written)
{
    QString out;
    out.reserve(written.size() + 8);
    qsizetype i = 0;
    while (i < written.size()) {
        if (written.at(i) != QLatin1Char('\'')) {
            out += written.at(i++);
            continue;
        }
        // The literal ends at the first quote that is not doubled.
        qsizetype end = i + 1;
        bool wide = false;
        while (end < written.size()) {
            if (written.at(end) == QLatin1Char('\'')) {
                // A doubled quote is text inside the literal, so both are skipped; stopping at the
                // first would take the rest of 'O''Neil' for a second literal.
                if (end + 1 < written.size() && written.at(end + 1) == QLatin1Char('\'')) {
                    end += 2;
                    continue;
                }
                break;
            }
            if (written.at(end).unicode() > 0x7f) wide = true;
            ++end;
        }
        const bool marked = i > 0 && (written.at(i - 1) == QLatin1Char('N') ||
                                      written.at(i - 1) == QLatin1Char('n'));
        if (wide && !marked) out += QLatin1Char('N');
        // For a literal that is never closed, mid() stops at the end of the text and the loop
        // ends.
        out += written.mid(i, end + 1 - i);
        i = end + 1;
    }
    return out;
}

} // namespace

QString statementFor(Dialect dialect, const QString &written)
{
    if (dialect == Dialect::SqlServer) return markWideLiterals(written);
    static const QRegularExpression top(QStringLiteral("^(\\s*select\\s+)top\\s+(\\d+)\\s+"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = top.match(written);
    if (!m.hasMatch()) return written;
    // "select top 5 * from t" becomes "select * from t limit 5". The limit goes last because
    // SQLite wants it after any "order by".
    return m.captured(1) + written.mid(m.capturedEnd(0)) + QStringLiteral(" limit ") +
           m.captured(2);
}

} // namespace site
