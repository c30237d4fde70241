#pragma once

#include <QString>
#include <QStringList>

namespace site {

// The program-wide variables; each starts empty.
struct AppState
{
    // The catalogue server: settings field 0 as start-up resolved it (a dotted IPv4 text), or
    // kUnresolvedHost. Pages on port 6818 are asked of it too.
    QString serverAddress;
    QString catalogueConnectionString;
    // Base address of the media files and the upload pages (the link of Class row 1381).
    QString mediaBaseUrl;
    // Server of the server-data database (the link of Class row 1382).
    QString dataServerHost;
    // Host of the office pages: the TV player's Load copies serverAddress into it.
    QString siteHost;
    // The user's id in the office login window.
    QString homeUserId;
    // What the hub's WeChat and QQ buttons start.
    QString weChatCommand;
    QString qqCommand;
    // The featured category chosen last in a player window: the video upload pages upload into it.
    QString uploadCategoryId;
    QString uploadCategoryTitle;
    // File-name fragments from Class row 1002 that widen the server-data window's MP4 list.
    QStringList extraVideoNameFragments;
};

// The text that stands in serverAddress when the host name does not resolve.
inline const QString kUnresolvedHost = QStringLiteral("主机名不能被解释");

} // namespace site
