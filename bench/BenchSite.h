#pragma once

#include <QString>
#include <functional>
#include <memory>

class QSqlDatabase;
class QSqlQuery;

namespace site {
struct Client;
}

namespace site::bench {

// A site for the benchmarks, laid out under one folder:
//   <root>/drive_c/servertemptv.txt, <root>/siteclient.ini,
//   <root>/catalogue/127.0.0.1/cloud_tessavane_com.sqlite
struct BenchSite
{
    QString root;
    QString driveC;
    QString catalogueFolder;
    QString configFile;
    QString databasePath;
};

inline const char kTvIp[] = "127.0.0.1:6818";
inline const char kServerIp[] = "http://127.0.0.1:6818";

BenchSite siteAt(const QString &root);
// The default folder for a catalogue of that many articles (under the system's temporary folder).
QString defaultSiteRoot(int articles);

// Builds the site with that many article rows unless one with exactly that many is there
// already (or fresh is set). Returns false and prints why on failure.
bool ensureSite(const BenchSite &site, int articles, bool fresh);
// The server-data database beside the catalogue (its schema, no rows) unless it is there.
bool ensureServerData(const BenchSite &site);
// Runs fn with a connection to an SQLite file and a query on it, and prints the query's error
// when fn fails; the connection is gone afterwards.
bool withDatabaseFile(const QString &path,
                      const std::function<bool(QSqlDatabase &, QSqlQuery &)> &fn);
// Points every title of the site at the server at base, each an mp4 clip named for its row
// ("clipN.mp4"); with notMediaEvery > 0 every so many rows name a page instead
// ("clipN.page.mp4"), which the server gives out as something that is not a media file.
bool pointTitlesAt(const BenchSite &site, const QString &base, int notMediaEvery = 0);
// Points the settings row at another TV server (an empty TV list when no row lies on it).
bool setTvIp(const BenchSite &site, const QString &tvIp);
// A client on the site as main makes it, its boxes printed; null (and printed why) on failure.
std::unique_ptr<Client> startClient(const BenchSite &site);

} // namespace site::bench
