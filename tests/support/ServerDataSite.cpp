/*
 * Fills a server-data database with rows for the player windows and points a context at it and at
 * a loopback media server. The constructor sets the state and the rows the windows need; the row
 * helpers then add music, videos, categories and directories before a test opens a window.
 * openCatalogueBeside() adds the second database where the same context can reach it.
 */
#include "support/ServerDataSite.h"

#include "catalogue/ConnectionString.h"
#include "players/DataControl.h"
#include "players/PlayerWindow.h"

#include <QFile>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QWidget>

namespace site::test {

ServerDataSite::ServerDataSite()
{
    t.ctx->state.serverAddress = QStringLiteral("127.0.0.1");
    t.ctx->state.dataServerHost = QStringLiteral("127.0.0.1");
    t.ctx->state.mediaBaseUrl = server.base();
    videoTag = t.ctx->text(ConfigText::VideoTag);
    avTag = t.ctx->text(ConfigText::AvTag);
    db.setClassLink(949, QStringLiteral("关闭"));
    db.setClassLink(1002, QString(), 0, QStringLiteral("m4v|flv"));
}

// A row that is not a favourite gets a null in do1, not an empty text.
void ServerDataSite::music(const QString &name, const QString &url, const QVariant &user,
                           bool favourite, const QString &when)
{
    db.exec(
        QStringLiteral("insert into usermusic (t, musicname, musicurl, addtime, do1, UserId, "
                       "lb) values ('music', ?, ?, ?, ?, ?, '3MB')"),
        {name, url, when, favourite ? QVariant(QStringLiteral("加入收藏夹")) : QVariant(), user});
}

int ServerDataSite::video(const QString &pname, const QString &idKey, const QString &when,
                          const QVariant &pidKey, bool favourite, bool pinned, int pid)
{
    db.exec(QStringLiteral("insert into Performance (pid, pname, pics, state, addtime, title9, "
                           "title19, id_key, pid_key) values (?, ?, ?, '9MB', ?, ?, ?, ?, ?)"),
            {pid, pname, QStringLiteral("p/") + pname, when,
             favourite ? QVariant(QStringLiteral("加入收藏夹")) : QVariant(),
             pinned ? QVariant(QStringLiteral("置顶")) : QVariant(), idKey, pidKey});
    // The highest id is that of the row just inserted, as long as ids grow with each insert.
    return db.scalar(QStringLiteral("select max(id) from Performance")).toInt();
}

void ServerDataSite::categories(int parent, int count)
{
    for (int i = 0; i < count; ++i)
        db.setClassLink(parent * 100 + i, QString(), parent, QStringLiteral("cat%1").arg(i));
}

int ServerDataSite::directory(const QString &title)
{
    db.exec(QStringLiteral("insert into Performance (pid, title, title15) values (0, ?, ?)"),
            {title, QStringLiteral("开放目录")});
    return db.scalar(QStringLiteral("select max(id) from Performance")).toInt();
}

// The catalogue is built in a fixture of its own, which ends with the inner block, so fill must
// not keep the reference it gets. Only the copy is opened afterwards.
void ServerDataSite::openCatalogueBeside(const std::function<void(CatalogueFixture &)> &fill)
{
    {
        CatalogueFixture catalogue;
        catalogue.setClassLink(1381, server.base());
        catalogue.setTvIp(server.base().mid(int(qstrlen("http://"))));
        if (fill) fill(catalogue);
        const QString beside =
            db.folder() + QStringLiteral("/127.0.0.1/cloud_tessavane_com.sqlite");
        // QFile::copy does not replace an existing file, so a second call on the same site stops
        // the program here.
        if (!QFile::copy(catalogue.path(), beside)) qFatal("the catalogue is not copied beside");
    }
    t.ctx->state.catalogueConnectionString =
        catalogueConnectionString(QStringLiteral("127.0.0.1"), QString());
    t.ctx->catalogue.open(t.ctx->state.catalogueConnectionString, t.ctx->backend());
}

QStringList columnOf(PlayerWindow *w, const char *name)
{
    QStringList values;
    QSqlQueryModel *m = w->dataControl().model();
    // A column that is not in the list gives -1, and then an empty string for each row.
    const int c = m->record().indexOf(QString::fromLatin1(name));
    for (int r = 0; r < m->rowCount(); ++r)
        values << m->index(r, c).data().toString();
    return values;
}

} // namespace site::test
