#include "catalogue/EmbeddedSchema.h"

#include "platform/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace site {

namespace {

// SQLite matches table and column names without regard to case, as SQL Server does here.
const char *const kSchema[] = {
    "create table if not exists Class (Classid integer primary key, ParentID integer, "
    "ClassName text, LinkUrl text)",
    "create table if not exists Performance (id integer primary key autoincrement, pid integer, "
    "title text, title5 text, title9 text, title15 text, title19 text, ptype text, pname text, "
    "pics text, addtime datetime, state text, id_key text, pid_key text)",
    "create table if not exists article (articleid integer primary key autoincrement, "
    "classid integer, title text, DefaultPic text, server_ip text, UpdateTime datetime, "
    "authorname text)",
    "create index if not exists article_updatetime on article (UpdateTime)",
    "create index if not exists article_classid on article (classid, UpdateTime)",
    "create table if not exists usermusic (id integer primary key autoincrement, t text, "
    "musicname text, musicurl text, addtime datetime, do1 text, UserId text, lb text, "
    "sc integer default 0)",
    "create table if not exists cloud_tessavane_com (id integer primary key autoincrement, "
    "title text, pics text, addtime datetime, updatetime datetime, ptype text)",
    // The orders the lists are shown in: a list's first rows are read in index order instead of
    // after a sort of the whole table.
    "create index if not exists performance_addtime on Performance (addtime)",
    "create index if not exists performance_pname on Performance (pname)",
    "create index if not exists performance_title9 on Performance (title9, addtime desc)",
    // The filters of the lists, each with its order after it: a list whose rows lie deep in the
    // order (an empty directory, old rows of a tag) is found at once instead of by walking the
    // order's index over every row.
    "create index if not exists performance_idkey_addtime on Performance (id_key, addtime)",
    "create index if not exists performance_idkey_pname on Performance (id_key, pname)",
    "create index if not exists performance_featured on Performance (id_key, pid_key, addtime)",
    "create index if not exists performance_pid_pname on Performance (pid, pname)",
    "create index if not exists performance_title19 on Performance (title19, title9, addtime)",
    // The settings row, read at every list of the TV player.
    "create index if not exists performance_ptype on Performance (ptype)",
    // The open directories of the featured buttons.
    "create index if not exists performance_title15 on Performance (title15)",
    "create index if not exists class_parent on Class (ParentID)",
    "create index if not exists usermusic_addtime on usermusic (addtime)",
    "create index if not exists usermusic_t_addtime on usermusic (t, addtime)",
    "create index if not exists cloud_addtime on cloud_tessavane_com (addtime)",
    "create index if not exists cloud_ptype_addtime on cloud_tessavane_com (ptype, addtime)",
    "create table if not exists taobaoshop (id integer primary key autoincrement, userid text, "
    "shopname text, shoptype text, shoppwd text)",
};

} // namespace

void createEmbeddedSchema(QSqlDatabase &db)
{
    QSqlQuery query(db);
    for (const char *statement : kSchema) {
        if (!query.exec(QString::fromLatin1(statement)))
            throw Failure(QStringLiteral("无法建立内置数据库表：%1").arg(query.lastError().text()));
    }
}

void createEmbeddedDatabase(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    const QString name = QStringLiteral("site-schema-") + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            throw Failure(
                QStringLiteral("无法建立内置数据库 %1：%2").arg(path, db.lastError().text()));
        createEmbeddedSchema(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace site
