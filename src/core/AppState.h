#pragma once

#include <QString>
#include <QStringList>

namespace site {

// The program-wide variables; each starts empty.
struct AppState
{
    QString ServerHost;
    QString ConnectionString;
    QString MediaBaseUrl;
    QString DataServerHost;
    QString SiteHost;
    QString HomeUserId;
    QString WeChatPath;
    QString QQPath;
    QString UploadClassId;
    QString UploadClassTitle;
    QStringList TypeFilter;
};

// The text that stands in ServerHost when the host name does not resolve.
inline const QString kUnresolvedHost = QStringLiteral("主机名不能被解释");

} // namespace site
