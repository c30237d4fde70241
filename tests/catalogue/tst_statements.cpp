// The fixed statements of the TV player, the video windows and the server-data window, as the
// database receives them. Every connection the process opens is traced by SQLite itself, so the
// texts compared are the ones the windows really sent, on their own connections and on the count
// workers.
#include "catalogue/Dialect.h"
#include "players/ServerDataWindow.h"
#include "players/TvPlayerWindow.h"
#include "players/VideoWindow.h"
#include "support/ServerDataSite.h"

#include <QLibrary>
#include <QMutex>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace site;
using namespace site::test;

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The statements SQLite started, in order, from every connection of this process.
QMutex g_sentLock;
QStringList g_sent;

QStringList sentStatements()
{
    QMutexLocker lock(&g_sentLock);
    return g_sent;
}

void forgetSentStatements()
{
    QMutexLocker lock(&g_sentLock);
    g_sent.clear();
}

// The few entry points of the SQLite library that the Qt driver uses, reached at run time so
// that the test needs no headers of its own.
using TraceCallback = int (*)(unsigned, void *, void *, void *);
using TraceV2 = int (*)(void *, unsigned, TraceCallback, void *);
using AutoExtension = int (*)(void (*)());
constexpr unsigned kTraceStatement = 0x01;
TraceV2 g_traceV2 = nullptr;

int onStatement(unsigned, void *, void *, void *sql)
{
    // The statement's text as it was prepared, before any value is bound.
    QMutexLocker lock(&g_sentLock);
    g_sent << QString::fromUtf8(static_cast<const char *>(sql));
    return 0;
}

int onConnectionOpened(void *db, const char **, const void *)
{
    g_traceV2(db, kTraceStatement, onStatement, nullptr);
    return 0;
}

// SQLite as a library of its own, which Qt's driver uses; nothing where the driver holds SQLite
// inside itself (Qt's own build of it, as on Windows), so that its hooks cannot be reached.
QLibrary &sqliteLibrary()
{
    // The library Qt's driver uses: loaded once more, it is the same one (never unloaded).
    static QLibrary library(QStringLiteral("sqlite3"), 0);
    library.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    library.load();
    return library;
}

bool traceEveryConnection()
{
    QLibrary &library = sqliteLibrary();
    if (!library.isLoaded()) return false;
    auto autoExtension = reinterpret_cast<AutoExtension>(library.resolve("sqlite3_auto_extension"));
    g_traceV2 = reinterpret_cast<TraceV2>(library.resolve("sqlite3_trace_v2"));
    return autoExtension && g_traceV2 &&
           autoExtension(reinterpret_cast<void (*)()>(onConnectionOpened)) == 0;
}

// The catalogue and the server-data database side by side, with a row for every list.
struct Databases : ServerDataSite
{
    Databases()
    {
        openCatalogueBeside([this](CatalogueFixture &catalogue) {
            catalogue.addArticle(u("新闻"), QStringLiteral("c.mp4"), media(),
                                 QStringLiteral("2026-01-03 08:00:00"));
            catalogue.addFeatured(3, u("纪录片"));
        });
        db.setClassLink(99300, QString(), 993, QStringLiteral("cat"));
        db.setClassLink(107300, QString(), 1073, QStringLiteral("cat"));
        db.exec(QStringLiteral("insert into usermusic (t, musicname, musicurl, UserId) values "
                               "('music', ?, 'r.mp3', ?)"),
                {u("推荐曲"), u("系统推荐")});
        directory(u("目录"));
    }

    // Loaded, not shown.
    template <typename W, typename... Kind> W *open(const Kind &...kind)
    {
        auto *w = new W(*t.ctx, kind..., std::make_unique<ScriptedPlayer>());
        owned.reset(w);
        w->load();
        return w;
    }
};

void click(QWidget *w, const char *name)
{
    QTest::mouseClick(w->findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
}

using Action = std::function<void(Databases &)>;

} // namespace

Q_DECLARE_METATYPE(Action)

class TestStatements : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!sqliteLibrary().isLoaded())
            QSKIP("no SQLite library of its own here: Qt's driver holds SQLite inside itself and "
                  "exports none of its hooks");
        QVERIFY(traceEveryConnection());
    }

    // Each statement as the forms quote it; the text SQL Server receives (N'...' before Chinese
    // literals, so that no code page turns them into question marks); the text SQLite receives
    // (LIMIT for TOP). An empty column means "as quoted".
    void sentAsWritten_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("quoted");
        QTest::addColumn<QString>("sqlServer");
        QTest::addColumn<QString>("sqlite");

        const Action tvLoad = [](Databases &d) { d.open<TvPlayerWindow>(); };
        const Action tvAllVideos = [](Databases &d) {
            click(d.open<TvPlayerWindow>(), "Command5");
        };
        const Action v318Load = [](Databases &d) { d.open<VideoWindow>(VideoKind::v318()); };
        const Action v318Mp4 = [](Databases &d) {
            click(d.open<VideoWindow>(VideoKind::v318()), "Command5");
        };
        const Action av2Load = [](Databases &d) { d.open<VideoWindow>(VideoKind::av2()); };
        const Action av2Mp4 = [](Databases &d) {
            click(d.open<VideoWindow>(VideoKind::av2()), "Command5");
        };
        const Action dataLoad = [](Databases &d) { d.open<ServerDataWindow>(); };
        const auto after = [](const char *button) -> Action {
            return [button](Databases &d) {
                auto *w = d.open<ServerDataWindow>();
                forgetSentStatements();
                click(w, button);
            };
        };

        QTest::newRow("tv load: settings rows")
            << tvLoad << u("select count(id)  from Performance where ptype='tvip'") << QString()
            << QString();
        QTest::newRow("tv load: tv server")
            << tvLoad << u("select title from Performance where ptype='tvip'") << QString()
            << QString();
        QTest::newRow("tv load: featured directories")
            << tvLoad
            << u("select top 19 pid,title from Performance where  title15 ='tvzhongk开放目录' and "
                 "pid>0 ")
            << u("select top 19 pid,title from Performance where  title15 =N'tvzhongk开放目录' and "
                 "pid>0 ")
            << u("select pid,title from Performance where  title15 ='tvzhongk开放目录' and pid>0  "
                 "limit 19");
        QTest::newRow("tv MP4: count")
            << tvAllVideos
            << u("select   count(articleid)  from article   where (DefaultPic like '%mp4%' or "
                 "DefaultPic like '%mov%'  )   ")
            << QString() << QString();
        QTest::newRow("tv MP4: list")
            << tvAllVideos
            << u(" select   *   from article   where (DefaultPic like '%mp4%'  or DefaultPic like "
                 "'%mov%' )   order by  UpdateTime desc")
            << QString() << QString();
        QTest::newRow("v318 load: type filter")
            << v318Load << u("select classname from class where classid=1002") << QString()
            << QString();
        QTest::newRow("v318 load: featured categories")
            << v318Load << u("select * from Class where  ParentID =1073  ") << QString()
            << QString();
        QTest::newRow("v318 MP4: favourites switch")
            << v318Mp4 << u("select linkurl from class where classid=949") << QString()
            << QString();
        QTest::newRow("av2 load: type filter")
            << av2Load << u("select classname from class where classid=1002") << QString()
            << QString();
        QTest::newRow("av2 load: open directories")
            << av2Load << u("select top 17 * from Performance where  title15 ='开放目录'  ")
            << u("select top 17 * from Performance where  title15 =N'开放目录'  ")
            << u("select * from Performance where  title15 ='开放目录'   limit 17");
        QTest::newRow("av2 MP4: favourites switch")
            << av2Mp4 << u("select linkurl from class where classid=949") << QString() << QString();
        QTest::newRow("server data load: type filter")
            << dataLoad << u("select classname from class where classid=1002") << QString()
            << QString();
        QTest::newRow("server data load: all music")
            << dataLoad
            << u(" select   *  from usermusic   where t='music' and not(UserId = '系统推荐')  "
                 "order by addtime desc")
            << u(" select   *  from usermusic   where t='music' and not(UserId = N'系统推荐')  "
                 "order by addtime desc")
            << QString();
        QTest::newRow("server data load: featured categories")
            << dataLoad << u("select top 17 * from Class where  ParentID =993  ") << QString()
            << u("select * from Class where  ParentID =993   limit 17");
        QTest::newRow("server data load: favourites switch")
            << dataLoad << u("select linkurl from class where classid=949") << QString()
            << QString();
        QTest::newRow("server data load: recommended count")
            << dataLoad
            << u("select   count(id)  from usermusic  where t='music'  and ( "
                 "do1='加入收藏夹'or UserId='系统推荐') ")
            << u("select   count(id)  from usermusic  where t='music'  and ( "
                 "do1=N'加入收藏夹'or UserId=N'系统推荐') ")
            << QString();
        QTest::newRow("server data load: all music count")
            << dataLoad
            << u("select   count(id)  from usermusic   where t='music' and not(UserId = "
                 "'系统推荐') ")
            << u("select   count(id)  from usermusic   where t='music' and not(UserId = "
                 "N'系统推荐') ")
            << QString();
        QTest::newRow("server data 推荐: count")
            << after("Command2")
            << u("select   count(id)  from usermusic  where t='music'  and ( "
                 "do1='加入收藏夹'or UserId='系统推荐') ")
            << u("select   count(id)  from usermusic  where t='music'  and ( "
                 "do1=N'加入收藏夹'or UserId=N'系统推荐') ")
            << QString();
        QTest::newRow("server data 推荐: list")
            << after("Command2")
            << u(" select   *  from usermusic   where t='music'  and ( do1='加入收藏夹'or "
                 "UserId='系统推荐')   order by addtime desc")
            << u(" select   *  from usermusic   where t='music'  and ( do1=N'加入收藏夹'or "
                 "UserId=N'系统推荐')   order by addtime desc")
            << QString();
        QTest::newRow("server data 全部: count")
            << after("Command3")
            << u("select   count(id)  from usermusic   where t='music' and not(UserId = "
                 "'系统推荐') ")
            << u("select   count(id)  from usermusic   where t='music' and not(UserId = "
                 "N'系统推荐') ")
            << QString();
        QTest::newRow("server data 全部: list")
            << after("Command3")
            << u(" select   *  from usermusic   where t='music'   and UserId <> '系统推荐'  order "
                 "by addtime desc")
            << u(" select   *  from usermusic   where t='music'   and UserId <> N'系统推荐'  order "
                 "by addtime desc")
            << QString();
        QTest::newRow("server data MP4: favourites switch")
            << after("Command5") << u("select linkurl from class where classid=949") << QString()
            << QString();
    }

    void sentAsWritten()
    {
        QFETCH(Action, action);
        QFETCH(QString, quoted);
        QFETCH(QString, sqlServer);
        QFETCH(QString, sqlite);
        if (sqlServer.isEmpty()) sqlServer = quoted;
        if (sqlite.isEmpty()) sqlite = quoted;

        Databases d;
        forgetSentStatements();
        action(d);
        QVERIFY(d.t.ctx->counts.waitForDone(10000));
        const QStringList sent = sentStatements();
        QVERIFY2(sent.contains(sqlite),
                 qPrintable(QStringLiteral("expected:\n") + sqlite + QStringLiteral("\nsent:\n") +
                            sent.join(QLatin1Char('\n'))));
        QVERIFY2(d.t.dialogs.shown.isEmpty(), qPrintable(d.t.dialogs.messages().join('\n')));

        // The other dialect renders the same written text.
        QCOMPARE(statementFor(Dialect::Sqlite, quoted), sqlite);
        QCOMPARE(statementFor(Dialect::SqlServer, quoted), sqlServer);
    }

    // The renderer on texts the forms do not hold: literals without Chinese stay as they are, a
    // quote inside a literal does not end it, and a literal already marked is not marked twice.
    void renderingCases_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("sqlServer");
        QTest::addColumn<QString>("sqlite");
        QTest::newRow("ascii literal")
            << u("select * from t where a='music'") << u("select * from t where a='music'")
            << u("select * from t where a='music'");
        QTest::newRow("quote inside") << u("select 1 where a='it''s 中文' and b='x'")
                                      << u("select 1 where a=N'it''s 中文' and b='x'")
                                      << u("select 1 where a='it''s 中文' and b='x'");
        QTest::newRow("marked already")
            << u("select 1 where a=N'中文'") << u("select 1 where a=N'中文'")
            << u("select 1 where a=N'中文'");
        QTest::newRow("top, upper case") << u("SELECT TOP 5 * from t") << u("SELECT TOP 5 * from t")
                                         << u("SELECT * from t limit 5");
        QTest::newRow("no top") << u("select topic from t") << u("select topic from t")
                                << u("select topic from t");
    }

    void renderingCases()
    {
        QFETCH(QString, written);
        QFETCH(QString, sqlServer);
        QFETCH(QString, sqlite);
        QCOMPARE(statementFor(Dialect::SqlServer, written), sqlServer);
        QCOMPARE(statementFor(Dialect::Sqlite, written), sqlite);
    }
};

QTEST_MAIN(TestStatements)
#include "tst_statements.moc"
