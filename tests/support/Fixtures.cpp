/*
 * Builds the throwaway surroundings of a test: an SQLite catalogue filled through plain SQL, and
 * an application context with its own drive, dialogs, program starter and secrets. A test usually
 * adjusts the catalogue first, passes its folder to TestContext, and then writes the settings or
 * opens the catalogue. A failed SQL statement or an unwritable settings file ends the whole run
 * through qFatal, so a test never continues on half-made data.
 */
#include "support/Fixtures.h"

#include "catalogue/ConnectionString.h"
#include "catalogue/EmbeddedSchema.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>

namespace site::test {

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList focusChain(QWidget *first, const QStringList &names)
{
    QStringList chain;
    QWidget *w = first;
    // Qt's focus chain is a ring, so the walk ends on coming back to the first widget; the limit
    // of 1000 steps ends it if that never happens.
    for (int i = 0; i < 1000 && w; ++i, w = w->nextInFocusChain()) {
        if (i > 0 && w == first) break;
        // Widgets not asked for are passed over, and a repeated name keeps its first place.
        if (names.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
    }
    return chain;
}

CatalogueFixture::CatalogueFixture(const QString &server, const QString &database)
{
    // The catalogue file is named after the database and lies in a folder named after the server.
    m_path = m_dir.path() + QLatin1Char('/') + server + QLatin1Char('/') + database +
             QStringLiteral(".sqlite");
    createEmbeddedDatabase(m_path);
    // The path makes the connection name unique, so several fixtures can be open at once without
    // sharing a connection.
    m_connection = QStringLiteral("fixture-") + m_path;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    if (!db.open()) qFatal("fixture database does not open");
    // Startup needs both of these rows; the tests delete one or the other to make it fail.
    setClassLink(1381, QStringLiteral("http://127.0.0.1:6818"));
    setClassLink(1382, QStringLiteral("127.0.0.1"));
}

CatalogueFixture::~CatalogueFixture()
{
    // Passing false keeps database() from reopening the connection. The temporary handle is gone
    // when the statement ends, as removeDatabase requires that nothing still uses the connection.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

namespace {

// A fixture statement that fails is a fault of the test itself: it stops the run, naming the
// statement, instead of handing on an empty value.
[[noreturn]] void statementFailed(const QSqlQuery &q, const QString &sql)
{
    qFatal("fixture statement failed: %s\n  statement: %s", qPrintable(q.lastError().text()),
           qPrintable(sql));
}

} // namespace

void CatalogueFixture::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.prepare(sql)) statementFailed(q, sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) statementFailed(q, sql);
}

QVariant CatalogueFixture::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.prepare(sql)) statementFailed(q, sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) statementFailed(q, sql);
    // A query starts before its first row, so next() must succeed before value(0) can be read.
    return q.next() ? q.value(0) : QVariant(); // no row: nothing
}

void CatalogueFixture::setClassLink(int classId, const QString &link, int parentId,
                                    const QString &className)
{
    // Replacing lets a test change rows 1381 and 1382, which the constructor has already written.
    exec(QStringLiteral("insert or replace into Class (Classid, ParentID, ClassName, LinkUrl) "
                        "values (?, ?, ?, ?)"),
         {classId, parentId, className, link});
}

void CatalogueFixture::setTvIp(const QString &tvIp)
{
    // Removes the earlier entry first, so that one 'tvip' row remains however often this is
    // called.
    exec(QStringLiteral("delete from Performance where ptype='tvip'"));
    exec(QStringLiteral("insert into Performance (title, ptype) values (?, 'tvip')"), {tvIp});
}

int CatalogueFixture::addArticle(const QString &title, const QString &defaultPic,
                                 const QString &serverIp, const QString &updateTime,
                                 const QVariant &authorName, int classId)
{
    exec(QStringLiteral(
             "insert into article (classid, title, DefaultPic, server_ip, UpdateTime, authorname) "
             "values (?, ?, ?, ?, ?, ?)"),
         {classId, title, defaultPic, serverIp, updateTime, authorName});
    // The highest id is that of the new row as long as ids rise with each insert.
    return scalar(QStringLiteral("select max(articleid) from article")).toInt();
}

void CatalogueFixture::addFeatured(int pid, const QString &title)
{
    exec(QStringLiteral(
             "insert into Performance (pid, title, title15) values (?, ?, 'tvzhongk开放目录')"),
         {pid, title});
}

TestContext::TestContext(const QString &catalogueFolder)
{
    ClientConfig config;
    config.backend = ClientConfig::Backend::Embedded;
    config.catalogueFolder = catalogueFolder;
    ctx = std::make_unique<AppContext>(config, DriveC(m_drive.path()), dialogs, starter, secrets);
    // Set before a test can start anything, so host names are looked up by the fixture's own
    // function.
    ctx->resolve = &loopbackResolver;
}

// Opens the catalogue without running startup or needing a settings file, and leaves the state
// with the same connection string that was opened.
void TestContext::openCatalogue()
{
    ctx->state.serverAddress = QStringLiteral("127.0.0.1");
    ctx->state.catalogueConnectionString =
        catalogueConnectionString(QStringLiteral("127.0.0.1"), QString());
    ctx->catalogue.open(ctx->state.catalogueConnectionString, ctx->backend());
}

TestContext::~TestContext()
{
    // Windows are closed while the context and the members it was built from still exist.
    ctx->windows.closeAll();
}

QString TestContext::settingsPath() const
{
    return ctx->settingsFile().path();
}

void TestContext::writeSettings(const QByteArray &bytes)
{
    QFile f(settingsPath());
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the settings file");
    // The file is closed when f goes out of scope, so the bytes are written out before the caller
    // starts the program code.
    f.write(bytes);
}

} // namespace site::test
