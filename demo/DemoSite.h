#pragma once

#include <QList>
#include <QString>

// The demo site: both embedded databases, drive C, the client's configuration and the web root.
// Every address in it is on loopback, so the demo never reaches another host.
namespace demo {

inline constexpr int kPort = 6818;
inline const char kHost[] = "127.0.0.1";      // server host, data server and TV server
inline const char kTvIp[] = "127.0.0.1:6818"; // title of the settings row
inline const char kBaseUrl[] = "http://127.0.0.1:6818";
inline const char kTvMediaFolder[] = "tv_iis_tessavane_com";

// The media files shipped with the demo (names below every media folder of the web root).
QList<QString> mediaFiles();

// One uploaded entry of the TV site (table article).
struct Article
{
    int classId = 0;
    QString title;
    QString defaultPic;
    QString serverIp;
    QString updateTime; // yyyy-MM-dd HH:mm:ss
    QString authorName; // null when isNull()
};

// A featured directory of the TV player.
struct Featured
{
    int pid = 0;
    QString title;
};

QList<Article> demoArticles();
QList<Featured> demoFeatured(); // in the order they are stored, the hidden pid 0 row included

// Writes <server>/cloud_tessavane_com.sqlite. extraArticles more videos on the TV server, older
// than the demo rows, for benchmarks. Throws site::Failure.
void writeCatalogue(const QString &path, int extraArticles);
// Writes <server>/kqserver_data.sqlite. Throws site::Failure.
void writeServerData(const QString &path);
// Writes the static pages and copies the media into every media folder.
void writeWebRoot(const QString &www);
// Writes drive_c/servertemptv.txt and siteclient.ini.
void writeClientFiles(const QString &out);

// The whole site below out.
void writeSite(const QString &out, int extraArticles);

} // namespace demo
