#pragma once

#include <QString>

namespace site {

class Connection;

// The addresses the page windows open, joined exactly as the site expects them.
namespace pages {

// TvIp: the title of the settings row, read at the moment of use.
QString readTvIp(const Connection &catalogue);
// The status page base: LinkUrl of Class 1380.
QString readStatusPageBase(const Connection &catalogue);

QString videoUpload(const QString &tvIp, const QString &classId, const QString &tvIpAgain);
QString videoUploadInBrowser(const QString &tvIp, const QString &classId);
QString serverVideoUpload(const QString &mediaBaseUrl, const QString &classId,
                          const QString &videoTag);
QString musicUpload(const QString &mediaBaseUrl);
QString column(const QString &serverHost, const QString &entryNumber);
QString statusPage(const QString &base);

// Pages under the site host: "http://" + host + path.
QString onSite(const QString &host, const QString &path = {});

} // namespace pages
} // namespace site
