#include "web/PageAddresses.h"

#include "catalogue/Connection.h"
#include "catalogue/SiteRows.h"
#include "platform/Text.h"

namespace site::pages {

QString readTvIp(const Connection &catalogue)
{
    return displayText(SiteRows(catalogue).tvIp());
}

QString readStatusPageBase(const Connection &catalogue)
{
    return displayText(SiteRows(catalogue).statusPageBase());
}

QString videoUpload(const QString &tvIp, const QString &classId, const QString &tvIpAgain)
{
    // The class id follows "tv" without a separator: id 12 and address T end the query with
    // "yccloudiis_tv12|T".
    return tvIp +
           QStringLiteral("/tv_iis_tessavane_com/savepth_ptye_pid_flashptype.asp?pid=tv_tessavane_"
                          "com|yccloudiis_tv") +
           classId + QLatin1Char('|') + tvIpAgain;
}

QString videoUploadInBrowser(const QString &tvIp, const QString &classId)
{
    return tvIp + QStringLiteral("/tv_iis_tessavane_com/savepth_ptye_pid_flashptype.asp?iyie_") +
           classId;
}

QString serverVideoUpload(const QString &mediaBaseUrl, const QString &classId,
                          const QString &videoTag)
{
    // ParentID is the row's number in the enum, 993, and the chosen category goes in as classname.
    return mediaBaseUrl + QStringLiteral("//admin/v/2/temppc.asp?ParentID=") +
           QString::number(int(ClassRow::ServerDataFeatured)) + QStringLiteral("&classname=") +
           classId + QStringLiteral("&pid=") + videoTag;
}

QString musicUpload(const QString &mediaBaseUrl)
{
    return mediaBaseUrl + QStringLiteral("/music_tessavane_com/AsaiUp/temp.html");
}

QString column(const QString &serverHost, const QString &entryNumber)
{
    return QStringLiteral("http://") + serverHost + QStringLiteral(":6818/") +
           QStringLiteral("lm.asp?id=") + entryNumber;
}

QString statusPage(const QString &base)
{
    return base + QStringLiteral("/iis2023.asp");
}

QString onSite(const QString &host, const QString &path)
{
    return QStringLiteral("http://") + host + path;
}

} // namespace site::pages
