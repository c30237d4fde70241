#include "catalogue/ConnectionString.h"

#include <QStringList>

namespace site {

QString catalogueConnectionString(const QString &serverHost, const QString &password)
{
    return QStringLiteral("Driver={sql server};server=") + serverHost +
           QStringLiteral(";uid=sa;pwd=") + password +
           QStringLiteral(";database=cloud_tessavane_com");
}

QString myMusicConnectionString(const QString &serverHost, const QString &password)
{
    return QStringLiteral("Driver={sql server};server=") + serverHost +
           QStringLiteral(";uid=sa;PWD=") + password +
           QStringLiteral(";database=cloud_tessavane_com");
}

QString serverDataConnectionString(const QString &dataServerHost, const QString &password)
{
    return QStringLiteral("Driver={sql server};server=") + dataServerHost +
           QStringLiteral(";uid=sa;PWD=") + password + QStringLiteral(";database=kqserver_data");
}

QString connectionStringValue(const QString &connectionString, const QString &key)
{
    const QStringList parts = connectionString.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1);
    }
    return {};
}

QString maskPassword(const QString &connectionString)
{
    QStringList parts = connectionString.split(QLatin1Char(';'));
    for (QString &part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 &&
            part.left(eq).trimmed().compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0)
            part = part.left(eq + 1) + QStringLiteral("******");
    }
    return parts.join(QLatin1Char(';'));
}

} // namespace site
