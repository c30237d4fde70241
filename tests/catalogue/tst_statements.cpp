// The fixed statements of the TV player, the video windows and the server-data window, as the
// database receives them. Every connection the process opens is traced by SQLite itself, so the
// texts compared are the ones the windows really sent, on their own connections and on the count
// workers.
#include "catalogue/Dialect.h"
#include "players/Mp3Window.h"
#include "players/ServerDataWindow.h"
#include "players/TvPlayerWindow.h"
#include "players/VideoWindow.h"
#include "support/Lists.h"
#include "support/ServerDataSite.h"

#include <QLibrary>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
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
            catalogue.setClassLink(1383, media());
            catalogue.exec(QStringLiteral("insert into cloud_tessavane_com (title, pics, addtime, "
                                          "ptype) values (?, 'a.mp3', '2026-01-01 08:00:00', "
                                          "'yccloudiis_mp3_tessavane_com')"),
                           {u("春江花月夜")});
        });
        db.setClassLink(99300, QString(), 993, QStringLiteral("cat"));
        db.setClassLink(107300, QString(), 1073, QStringLiteral("cat"));
        db.exec(QStringLiteral("insert into usermusic (t, musicname, musicurl, UserId) values "
                               "('music', ?, 'r.mp3', ?)"),
                {u("推荐曲"), u("系统推荐")});
        directory(u("目录"));
    }

    // Loaded (its list in), not shown.
    template <typename W, typename... Kind> W *open(const Kind &...kind)
    {
        auto *w = new W(*t.ctx, kind..., std::make_unique<ScriptedPlayer>());
        owned.reset(w);
        w->load();
        if (!waitForLists(w)) qWarning("Load did not end");
        return w;
    }
};

// Clicks a list button and waits for its rows.
template <typename W> void click(W *w, const char *name)
{
    QTest::mouseClick(w->template findChild<QPushButton *>(QString::fromLatin1(name)),
                      Qt::LeftButton);
    if (!waitForLists(w)) qWarning("the list did not arrive");
}

// How SQLite finds the rows of a statement, one line per step of its plan.
QStringList planOf(const QString &path, const QString &sql)
{
    QStringList plan;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plan"));
        db.setDatabaseName(path);
        if (!db.open()) return {QStringLiteral("cannot open ") + path};
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("explain query plan ") + sql))
            return {QStringLiteral("cannot explain: ") + q.lastError().text()};
        while (q.next())
            plan << q.value(3).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plan"));
    return plan;
}

// What is wrong with a plan, or nothing. A statement that picks rows by a value (a tag, a
// directory, a category, a mark) finds them through an index; one that picks rows only by
// patterns in their text, which no index can serve, walks the index of its order and stops at
// the rows it needs. A list is never sorted after reading the whole table, and nothing reads the
// whole table except a count over patterns alone, which must look at every row (it runs off the
// interface thread and nothing waits for it).
QString planFault(const QString &sql, const QStringList &plan)
{
    static const QRegularExpression byValue(
        QStringLiteral("\\b(id_key|pid|pid_key|title9|title15|title19|classid|parentid|t|ptype)"
                       "\\s*=(?!=)"),
        QRegularExpression::CaseInsensitiveOption);
    const bool picksByValue = byValue.match(sql).hasMatch();
    const bool count = sql.contains(QStringLiteral("count("), Qt::CaseInsensitive);
    bool searched = false;
    for (const QString &step : plan) {
        if (step.startsWith(QStringLiteral("SEARCH "))) searched = true;
        if (!step.startsWith(QStringLiteral("SCAN "))) continue;
        if (picksByValue)
            return QStringLiteral("walks a table or index to find rows it picks by value");
        if (!step.contains(QStringLiteral(" USING ")) && !count)
            return QStringLiteral("reads the whole table");
    }
    if (!count && !searched && plan.join(QLatin1Char('\n')).contains(QStringLiteral("TEMP B-TREE")))
        return QStringLiteral("sorts the whole table");
    return {};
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

    // Every statement of every window's lists and counts, explained on the embedded schema.
    void listsFindTheirRowsThroughIndexes()
    {
        Databases d;
        d.video(QStringLiteral("a.mp4"), d.avTag, "2026-02-01 08:00:00", QStringLiteral("cat"));
        forgetSentStatements();
        {
            auto *w = d.open<TvPlayerWindow>();
            click(w, "Command7(0)");
            click(w, "Command5");
        }
        for (const bool favouritesOn : {false, true}) {
            d.db.setClassLink(949, favouritesOn ? u("开放") : QString());
            auto *w = d.open<ServerDataWindow>();
            for (const char *button : {"Command2", "Command3", "Command5", "Command7(0)"})
                click(w, button);
            for (const VideoKind *kind : {&VideoKind::v318(), &VideoKind::av2()}) {
                auto *video = d.open<VideoWindow>(*kind);
                for (const char *button : {"Command2", "Command3", "Command5", "Command7(0)"})
                    click(video, button);
            }
        }
        {
            auto *w = d.open<Mp3Window>();
            w->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(u("春江"));
            click(w, "Command11");
        }
        QVERIFY(d.t.ctx->counts.waitForDone(10000));
        QVERIFY2(d.t.dialogs.shown.isEmpty(), qPrintable(d.t.dialogs.messages().join('\n')));

        QStringList checked;
        QStringList faults;
        // Qt's driver hands SQLite its placeholders numbered (":0"): read as written ("?").
        static const QRegularExpression numbered(QStringLiteral(":\\d+"));
        for (const QString &sql : sentStatements()) {
            const QString plain = sql.simplified().replace(numbered, QStringLiteral("?"));
            if (!plain.startsWith(QStringLiteral("select"), Qt::CaseInsensitive) ||
                !plain.contains(QStringLiteral(" where "), Qt::CaseInsensitive) ||
                checked.contains(plain))
                continue;
            checked << plain;
            const QStringList plan = planOf(d.db.path(), sql);
            const QString fault = planFault(plain, plan);
            if (!fault.isEmpty())
                faults << fault + QStringLiteral(":\n  ") + plain + QStringLiteral("\n  ") +
                              plan.join(QStringLiteral("\n  "));
        }
        // The lists of every window were seen: tags, directories, marks and patterns alike.
        for (const char *seen : {"id_key = ? and pid_key = ?", "pid = ?", "title19 =",
                                 "title9 = ? or id_key = ?", "classid = ?", "UpdateTime desc",
                                 "title like ?", "ptype='yccloudiis_mp3_tessavane_com'"}) {
            QVERIFY2(checked.filter(QString::fromUtf8(seen)).size() > 0, seen);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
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
