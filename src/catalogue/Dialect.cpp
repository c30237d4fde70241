#include "catalogue/Dialect.h"

namespace site {

QString selectTop(Dialect dialect, int n, const QString &rest)
{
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
