// The rows of the demo's two databases.
#include "DemoSite.h"

#include "catalogue/EmbeddedSchema.h"
#include "platform/Failure.h"
#include "core/ClientConfig.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <iterator>

namespace demo {

namespace {

// Literals are kept as UTF-8 char arrays and decoded here. Callers with an optional string test
// the pointer first, so an absent value becomes a skipped row or an SQL NULL.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// yyyy-MM-dd HH:mm:ss, without the format parser: the bulk rows need a million of these.
QString stamp(const QDateTime &t)
{
    // Fields are zero-padded to a fixed width, so comparing the texts also compares the times. The
    // date and time are taken as the value holds them; the callers pass UTC, which keeps the
    // output independent of the machine's time zone.
    const QDate d = t.date();
    const QTime h = t.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                             h.hour(), h.minute(), h.second());
}

// A connection to one freshly created database file, closed with the object.
class Db
{
public:
    // The path is part of the connection name, so databases at different paths can be open side by
    // side. Two live objects for one path would share a name, and the second would replace the
    // first one's connection.
    explicit Db(const QString &path) : m_name(QStringLiteral("demo-") + path)
    {
        // This has to come before the open: SQLite would otherwise make an empty file itself, and
        // the inserts would find no tables.
        site::createEmbeddedDatabase(path);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open())
            throw site::Failure(QStringLiteral("无法打开 %1：%2").arg(path, db.lastError().text()));
        // The file is thrown away when generation fails, so durability buys nothing here.
        exec(QStringLiteral("pragma synchronous=off"));
        // The rollback journal stays in memory, so a transaction can still be undone while the
        // process lives, without a journal file being written beside the database.
        exec(QStringLiteral("pragma journal_mode=memory"));
    }
    ~Db()
    {
        // The handle is a temporary that is gone when this statement ends, as removeDatabase()
        // expects no handle or query to be still in use. Code that keeps a copy of database() or a
        // QSqlQuery must therefore declare it after the Db, so that it is destroyed first. The
        // false keeps the lookup from reopening the connection.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

    // Values bind to the question marks by position. A failed prepare or execution throws, so
    // callers check nothing; outside a transaction each call is committed on its own.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        QSqlQuery q(database());
        if (!q.prepare(sql)) fail(q);
        for (const QVariant &p : params)
            q.addBindValue(p);
        if (!q.exec()) fail(q);
    }

    // Static and public because writeCatalogue() runs its own prepared query and reports its
    // errors through the same exception.
    [[noreturn]] static void fail(const QSqlQuery &q)
    {
        throw site::Failure(QStringLiteral("写入演示数据失败：%1").arg(q.lastError().text()));
    }

    void classRow(int id, int parent, const QString &name, const QVariant &link = {})
    {
        // An omitted link is stored as SQL NULL, not as an empty string.
        exec(QStringLiteral(
                 "insert into Class (Classid, ParentID, ClassName, LinkUrl) values (?, ?, ?, ?)"),
             {id, parent, name, link.isNull() ? QVariant(QMetaType(QMetaType::QString)) : link});
    }

private:
    QString m_name;
};

// A null of string type, bound wherever a column is to hold SQL NULL.
const QVariant kNull = QVariant(QMetaType(QMetaType::QString));

const char *const kPlaces[] = {"西湖", "黄山", "长城", "桂林", "丽江", "敦煌", "泰山"};

// Theme of a TV video and the featured directory (pid) that lists it.
struct Theme
{
    const char *name;
    // Has to be one of the pids in demoFeatured(); it becomes the classId of the article.
    int pid;
};
const Theme kThemes[] = {{"春景", 101}, {"日出", 101}, {"夜色", 102},
                         {"漫步", 102}, {"航拍", 103}, {"纪实", 104}};

const char *const kTvMusic[] = {"古筝·高山流水", "钢琴·月光",     "二胡·赛马",
                                "笛子·姑苏行",   "琵琶·十面埋伏", "吉他·晨曦"};

struct OtherServer
{
    const char *serverIp;
    // Shorter lists are padded with nullptr, which demoArticles() skips.
    const char *titles[6];
};
const OtherServer kOtherServers[] = {
    {"http://127.0.0.2:6818",
     {"海边日落", "雪山远眺", "草原牧歌", "古镇清晨", "江南水乡", "大漠孤烟"}},
    {"http://127.0.0.3:6818", {"港口灯火", "山间溪流", "稻田四季", "星空延时", nullptr, nullptr}},
};

// The last one has its index (moov) after the media data, as many encoders write it: a player
// asks the server for the file's end before it can play its start.
const char *const kVideos[] = {"demo-testcard.mp4", "demo-colourbars.mp4", "demo-mandelbrot.mp4",
                               "demo-index-at-end.mp4"};
constexpr int kVideoCount = int(std::size(kVideos));
const char *const kSongs[] = {"demo-tone-c.mp3", "demo-tone-g.mp3"};

QString sizeText(int i)
{
    // Made-up but repeatable sizes from 1.2MB to 9.1MB: 0 gives 1.2MB, and 1 gives 37 tenths more,
    // 4.9MB. As 37 and 80 share no factor, a size comes back only after 80 steps.
    return QString::number(1.2 + (i * 37 % 80) / 10.0, 'f', 1) + QStringLiteral("MB");
}

} // namespace

QList<QString> mediaFiles()
{
    // Built from the same arrays the rows draw on, so a file name added there reaches both this
    // list and the databases.
    QList<QString> files;
    for (const char *f : kVideos)
        files << u(f);
    for (const char *f : kSongs)
        files << u(f);
    return files;
}

QList<Featured> demoFeatured()
{
    // The order here is the order of insertion. No theme, other server or bulk row uses 105, and
    // the entry with pid 0 is there as one that is not to be shown, as its title says.
    return {{101, u("风光纪录")}, {102, u("城市夜色")}, {0, u("未归档（不显示）")},
            {103, u("航拍精选")}, {104, u("人文纪实")}, {105, u("体育集锦")}};
}

QList<Article> demoArticles()
{
    const QString tv = QString::fromLatin1(kBaseUrl);
    QList<Article> rows;
    // Runs on through all three groups, so it equals the row's index. The groups give 7 x 6 = 42
    // TV videos, 6 pieces of music and 10 titles of other servers, 58 rows in all.
    int n = 0;
    for (const char *place : kPlaces) {
        for (const Theme &theme : kThemes) {
            Article a;
            a.classId = theme.pid;
            a.title = u(place) + u(theme.name);
            a.defaultPic = u(kVideos[n % kVideoCount]);
            a.serverIp = tv;
            // The size travels in authorName, which ends up in the authorname column.
            a.authorName = sizeText(n);
            rows << a;
            ++n;
        }
    }
    for (const char *title : kTvMusic) {
        Article a;
        // Music keeps the default classId, unlike the videos, and is told apart by its .mp3 file.
        a.title = u(title);
        a.defaultPic = u(kSongs[n % 2]);
        a.serverIp = tv;
        a.authorName = sizeText(n);
        rows << a;
        ++n;
    }
    for (const OtherServer &server : kOtherServers) {
        for (const char *title : server.titles) {
            if (!title) continue;
            Article a;
            // Titles of the other servers all go to the first featured directory, so that one
            // mixes rows from three servers.
            a.classId = 101;
            a.title = u(title);
            a.defaultPic = u(kVideos[n % kVideoCount]);
            a.serverIp = u(server.serverIp);
            a.authorName = sizeText(n);
            rows << a;
            ++n;
        }
    }

    // Upload times spread over a year, interleaving the servers; 17 is coprime to the count.
    const QDateTime newest(QDate(2024, 5, 20), QTime(21, 30, 0), Qt::UTC);
    const int count = int(rows.size());
    QList<int> byRank(count);
    for (int i = 0; i < count; ++i) {
        // Being coprime, 17 gives each index a rank of its own, so byRank is filled without gaps.
        // Index 1 gets rank 17 and index 4 gets 68 % 58 = 10. A change to the lists above that
        // makes the count a multiple of 17 would make ranks collide.
        const int rank = i * 17 % count;
        rows[i].updateTime =
            stamp(newest.addSecs(-qint64(rank) * (5 * 86400 + 7 * 3600 + 13 * 60)));
        // The inverse of the step above, so that the rows can be walked from newest to oldest
        // without sorting them.
        byRank[rank] = i;
    }
    // The third-newest TV video has no size.
    for (int rank = 2; rank < count; ++rank) {
        // Starting at rank 2 finds the third newest only because ranks 0 and 1 are TV videos too:
        // they are indexes 0 and 41, both below 42. Rank 2 is index 24, also a TV video, so the
        // search ends at once. Other list lengths can upset this.
        Article &a = rows[byRank[rank]];
        if (a.serverIp == tv && a.defaultPic.endsWith(QLatin1String(".mp4"))) {
            // A null string, which the insert in writeCatalogue() turns into SQL NULL.
            a.authorName = QString();
            break;
        }
    }
    return rows;
}

void writeCatalogue(const QString &path, int extraArticles)
{
    Db db(path);
    const QString base = QString::fromLatin1(kBaseUrl);
    db.classRow(69, 0, u("下载中心"));
    db.classRow(1380, 0, u("状态页"), base);
    db.classRow(1381, 0, u("媒体地址"), base);
    db.classRow(1382, 0, u("数据服务器"), QString::fromLatin1(kHost));
    db.classRow(1383, 0, u("音乐地址"), base);
    // The rows under this one name the hosts that play; the last two are the hosts of
    // kOtherServers without the scheme, so both places have to change together.
    db.classRow(1387, 0, u("播放源"));
    db.classRow(1388, 1387, QString::fromLatin1(kTvIp));
    db.classRow(1389, 1387, QStringLiteral("127.0.0.2:6818"));
    db.classRow(1390, 1387, QStringLiteral("127.0.0.3:6818"));

    db.exec(QStringLiteral("insert into Performance (title, title5, ptype) values (?, ?, 'tvip')"),
            {QString::fromLatin1(kTvIp), kNull});
    for (const Featured &f : demoFeatured())
        db.exec(QStringLiteral("insert into Performance (pid, title, title15) values (?, ?, ?)"),
                {f.pid, f.title, u("tvzhongk开放目录")});

    QSqlDatabase sql = db.database();
    // One transaction spares a commit per article. If anything throws before the commit, closing
    // the connection rolls the articles and the dropped indexes back.
    sql.transaction();
    // Building the indexes once after a bulk insert is much faster than keeping them up to date.
    QStringList indexes;
    if (extraArticles > 0) {
        QSqlQuery q(sql);
        // Indexes that SQLite makes itself for unique or primary keys have no sql text and cannot
        // be dropped, so they are left out. The text of the others is kept to create them again.
        q.exec(QStringLiteral(
            "select name, sql from sqlite_master where type='index' and tbl_name='article' "
            "and sql is not null"));
        QStringList names;
        while (q.next()) {
            names << q.value(0).toString();
            indexes << q.value(1).toString();
        }
        // SQLite refuses to drop an index while a select is still being read, hence names
        // collected first, the query finished, and only then the drops.
        q.finish();
        for (const QString &name : names)
            db.exec(QStringLiteral("drop index \"%1\"").arg(name));
    }
    // Prepared once and bound again for each row, which matters with a million of them.
    QSqlQuery insert(sql);
    insert.prepare(
        QStringLiteral("insert into article (classid, title, DefaultPic, server_ip, UpdateTime, "
                       "authorname) values (?, ?, ?, ?, ?, ?)"));
    const auto add = [&insert](const Article &a) {
        insert.bindValue(0, a.classId);
        insert.bindValue(1, a.title);
        insert.bindValue(2, a.defaultPic);
        insert.bindValue(3, a.serverIp);
        insert.bindValue(4, a.updateTime);
        // Tests for null, not for empty: only a missing size is stored as NULL.
        insert.bindValue(5, a.authorName.isNull() ? kNull : QVariant(a.authorName));
        if (!insert.exec()) Db::fail(insert);
    };
    for (const Article &a : demoArticles())
        add(a);
    // Bulk rows after the demo rows (same numbers) and older (same first lists).
    const QDateTime bulkNewest(QDate(2023, 1, 1), QTime(0, 0, 0), Qt::UTC);
    for (int i = 0; i < extraArticles; ++i) {
        Article a;
        // Spreads the bulk rows evenly over directories 101 to 104.
        a.classId = 101 + i % 4;
        a.title = QStringLiteral("批量视频 %1").arg(i + 1, 7, 10, QLatin1Char('0'));
        a.defaultPic = u(kVideos[i % kVideoCount]);
        a.serverIp = base;
        // One minute apart going back, multiplied in 64 bits. The oldest demo article is from July
        // 2023, so even the first bulk row is older than all of them.
        a.updateTime = stamp(bulkNewest.addSecs(-qint64(i) * 60));
        a.authorName = QStringLiteral("1.0MB");
        add(a);
    }
    // Releases the statement before the indexes are created and the transaction is committed.
    // Without bulk rows the list of indexes is empty and the loop does nothing.
    insert.finish();
    for (const QString &index : indexes)
        db.exec(index);
    if (!sql.commit())
        throw site::Failure(QStringLiteral("写入演示数据失败：%1").arg(sql.lastError().text()));

    // My music: uploads under the music link (Class 1383), and two entries of other kinds that
    // only a search finds.
    const char *const songs[] = {"春江花月夜", "茉莉花",   "梁祝",
                                 "彩云追月",   "渔舟唱晚", "平湖秋月"};
    const QDateTime musicNewest(QDate(2024, 5, 18), QTime(20, 0, 0), Qt::UTC);
    int i = 0;
    for (const char *song : songs) {
        // Each song is nine days and one hour older than the one before: the first is 2024-05-18
        // 20:00:00, the second 2024-05-09 19:00:00.
        const QString when = stamp(musicNewest.addDays(-9 * i).addSecs(-3600 * i));
        db.exec(QStringLiteral(
                    "insert into cloud_tessavane_com (title, pics, addtime, updatetime, ptype) "
                    "values (?, ?, ?, ?, 'yccloudiis_mp3_tessavane_com')"),
                {u(song), QStringLiteral("music_tessavane_com/") + u(kSongs[i % 2]), when, when});
        ++i;
    }
    db.exec(
        QStringLiteral("insert into cloud_tessavane_com (title, pics, addtime, updatetime, ptype) "
                       "values (?, ?, ?, ?, 'yccloudiis_tv')"),
        {u("西湖春景（云盘备份）"), QStringLiteral("tv_iis_tessavane_com/demo-testcard.mp4"),
         QStringLiteral("2024-02-02 10:00:00"), QStringLiteral("2024-02-02 10:00:00")});
    db.exec(
        QStringLiteral("insert into cloud_tessavane_com (title, pics, addtime, updatetime, ptype) "
                       "values (?, ?, ?, ?, 'yccloudiis_doc')"),
        {u("茉莉花（曲谱）"), QStringLiteral("music_tessavane_com/demo-tone-g.mp3"),
         QStringLiteral("2024-01-15 09:30:00"), QStringLiteral("2024-01-15 09:30:00")});

    db.exec(QStringLiteral(
                "insert into taobaoshop (userid, shopname, shoptype, shoppwd) values (?, ?, ?, ?)"),
            {QStringLiteral("demo"), u("演示小店"), QStringLiteral("taobao"),
             QStringLiteral("change-me")});
}

void writeServerData(const QString &path)
{
    Db db(path);
    // Both tags come from the client's default texts rather than being repeated here, so the rows
    // follow when a default changes.
    const QString videoTag = site::ClientConfig::defaultText(site::ConfigText::VideoTag);
    const QString avTag = site::ClientConfig::defaultText(site::ConfigText::AvTag);

    // The switch keeps its state as a word in LinkUrl, not an address.
    db.classRow(949, 0, u("收藏开关"), u("开放"));
    // Here the value is the name itself: file name fragments separated by a bar.
    db.classRow(1002, 0, QStringLiteral("m4v|flv"));
    db.classRow(993, 0, u("服务器精选"));
    const char *const serverCategories[] = {"家庭录像", "旅行记录", "教学视频", "会议录像"};
    // Categories get the ids 994 to 997, but videos refer to them by name through pid_key, so a
    // renamed category must be renamed in its videos too. Taking both from one array sees to that.
    int id = 994;
    for (const char *name : serverCategories)
        db.classRow(id++, 993, u(name));
    db.classRow(1073, 0, u("v318 精选"));
    const char *const v318Categories[] = {"短片", "动画", "测试卡"};
    id = 1074;
    for (const char *name : v318Categories)
        db.classRow(id++, 1073, u(name));

    const QString insertVideo = QStringLiteral("insert into Performance (pid, pname, pics, state, "
                                               "addtime, title9, title19, id_key, pid_key) "
                                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString favourite = u("加入收藏夹");
    const QString pinned = u("置顶");
    QDateTime when(QDate(2024, 5, 12), QTime(18, 45, 0), Qt::UTC);
    int n = 0;
    // Captures n and when by reference and advances both, so the order of the calls decides each
    // row's file, size and time. The first video is from 2024-05-12 18:45:00, the next from
    // 2024-05-09 13:45:00. The size text goes into the state column.
    const auto video = [&](int pid, const QString &pname, const QVariant &title9,
                           const QVariant &title19, const QString &idKey, const QVariant &pidKey) {
        db.exec(insertVideo, {pid, pname, u(kVideos[n % kVideoCount]), sizeText(n), stamp(when),
                              title9, title19, idKey, pidKey});
        when = when.addSecs(-(3 * 86400 + 5 * 3600));
        ++n;
    };

    // The server-data window's categories (under 993); the last one stays empty.
    for (int c = 0; c < 3; ++c) {
        // In each category the first video is a favourite, and in the first two categories it is
        // pinned as well, so both marked and plain rows occur.
        const QString category = u(serverCategories[c]);
        for (int k = 1; k <= 3; ++k)
            video(0, category + QStringLiteral("-%1.mp4").arg(k, 2, 10, QLatin1Char('0')),
                  k == 1 ? QVariant(favourite) : kNull, k == 1 && c < 2 ? QVariant(pinned) : kNull,
                  videoTag, category);
    }
    // Matched only through the extra fragments of Class 1002.
    video(0, u("老录像.m4v"), kNull, kNull, videoTag, u("家庭录像"));
    // Another site's favourite: listed by MP4 only while the favourites switch is on.
    video(0, u("朋友分享.mp4"), favourite, kNull, QStringLiteral("other"), kNull);

    // The v318 window's categories (under 1073).
    const int perCategory[] = {3, 2, 2};
    for (int c = 0; c < 3; ++c) {
        const QString category = u(v318Categories[c]);
        for (int k = 1; k <= perCategory[c]; ++k)
            video(0, category + QStringLiteral("-%1.mp4").arg(k, 2, 10, QLatin1Char('0')),
                  k == 1 ? QVariant(favourite) : kNull, k == 1 && c == 0 ? QVariant(pinned) : kNull,
                  avTag, category);
    }
    // A tagged entry that is no video: counted under 热点, not under 全部.
    db.exec(insertVideo, {0, u("配乐.mp3"), u(kSongs[0]), QStringLiteral("0.1MB"), stamp(when),
                          kNull, kNull, avTag, u("短片")});

    // Open directories of the av2 window and the videos they hold; the last one is empty.
    const char *const directories[] = {"公开资料", "培训课程", "空目录"};
    // Runs parallel to the directory names, as perCategory does to its categories: both arrays
    // need a number for each name the loop visits.
    const int videosIn[] = {3, 2, 0};
    for (int d = 0; d < 3; ++d)
        db.exec(QStringLiteral("insert into Performance (id, pid, title, title15, addtime) values "
                               "(?, 0, ?, ?, ?)"),
                {801 + d, u(directories[d]), u("开放目录"), stamp(when)});
    for (int d = 0; d < 3; ++d) {
        // The ids are set by hand when the directories are inserted, so that their videos can
        // point to them through pid; the category videos above have pid 0.
        const int dirId = 801 + d;
        for (int k = 1; k <= videosIn[d]; ++k)
            video(dirId,
                  u(directories[d]) + QStringLiteral("-%1.mp4").arg(k, 2, 10, QLatin1Char('0')),
                  kNull, kNull, k % 2 ? videoTag : avTag, kNull);
    }

    // Music of the server-data window.
    struct Music
    {
        const char *name;
        // Either a bare file name or a full address; the list has both forms.
        const char *url;
        const char *userId; // null: no uploader
        // Written twice, as the favourite text in do1 and as 1 or 0 in sc, which have to agree.
        bool favourite;
        const char *t;
    };
    const Music music[] = {
        {"春晓（钢琴）", "demo-tone-c.mp3", "系统推荐", false, "music"},
        {"静夜思（古筝）", "demo-tone-g.mp3", "系统推荐", false, "music"},
        {"夜曲", "demo-tone-c.mp3", "demo", true, "music"},
        {"晨光", "http://127.0.0.1:6818/music_tessavane_com/demo-tone-g.mp3", "demo", false,
         "music"},
        {"小河淌水", "demo-tone-g.mp3", "zhang", false, "music"},
        {"茶山情歌", "demo-tone-c.mp3", "zhang", true, "music"},
        {"无名曲（无上传者）", "demo-tone-c.mp3", nullptr, false, "music"},
        {"讲座录音", "demo-tone-g.mp3", "demo", false, "audio"},
    };
    // Music has its own clock, going back four days and two hours a row, but carries on the
    // counter of the videos: after 23 of them the first size is that of 23, 6.3MB. It is stored in
    // lb.
    QDateTime added(QDate(2024, 5, 16), QTime(8, 15, 0), Qt::UTC);
    for (const Music &m : music) {
        db.exec(QStringLiteral(
                    "insert into usermusic (t, musicname, musicurl, addtime, do1, UserId, lb, sc) "
                    "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                {u(m.t), u(m.name), u(m.url), stamp(added),
                 m.favourite ? QVariant(favourite) : kNull,
                 m.userId ? QVariant(u(m.userId)) : kNull, sizeText(n++), m.favourite ? 1 : 0});
        added = added.addSecs(-(4 * 86400 + 2 * 3600));
    }
}

} // namespace demo
