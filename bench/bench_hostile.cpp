// Hostile rows benchmark: the client started as the program starts it (offscreen) on a catalogue
// and a server-data database whose rows hold hostile values (very long texts, many lines, tags,
// NUL, lone surrogates, shell and SQL metacharacters). The server-data window, my music, v318
// and av2 each open, show their list and play every row in turn with the real media player,
// while a 10 ms timer on the interface thread records how late it fires. The lateness while the
// rows are shown and played is the time the interface was blocked.
//
//   bench_hostile [--settle 300] [--data DIR]
#include "BenchSite.h"
#include "BenchSupport.h"

#include "app/Application.h"
#include "app/Client.h"
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "core/AppContext.h"
#include "platform/Failure.h"
#include "players/DataControl.h"
#include "players/Mp3Window.h"
#include "players/PlayerWindow.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace site;
using namespace site::bench;

namespace {

// The hostile values; the marker folder stands for the shell's target.
QStringList hostileValues(const QString &markerFolder)
{
    // The NUL goes in after the first character, so code that stops at a NUL would keep one
    // character and lose the two behind it.
    QString nul = QStringLiteral("空字符");
    nul.insert(1, QChar(0));
    // The high surrogate is followed by an ordinary character and the low one comes last after
    // another, so the two never form a valid pair.
    QString surrogates = QStringLiteral("孤立代理");
    surrogates.insert(1, QChar(0xD800));
    surrogates.append(QChar(0xDC00));
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("第%1行").arg(i);
    // Both %1 marks in the shell value take the marker folder, so either form of command
    // substitution would create the file that main looks for at the end. The %1 in the format
    // value has no arg() call after it and stays in the text as it is.
    return {
        QString(1000000, QChar(0x957F)), // 1 M characters, one line
        QString(200000, u'W'),           // wide Latin letters
        lines.join(u'\n'),               // many lines
        QStringLiteral("<b>粗</b><img src=\"/dev/zero\"><table><tr><td>格") +
            QString(20000, u'<'), // tags
        nul,                      // NUL
        surrogates,               // lone surrogates
        QStringLiteral("$(touch %1/marker)`touch %1/marker`;|&>").arg(markerFolder),
        QStringLiteral("'; drop table usermusic; -- %' _ [a-z] \" \\"), // SQL
        QStringLiteral("%s%n%x{0}%1 &amp; &#0; \t\r\v\f"),
        QString(30000, QChar(0x202E)) + QStringLiteral("右到左"), // bidirectional marks
    };
}

// Passes only the query on to fn, since the callers here have no use for the database handle.
bool fill(const QString &path, const std::function<bool(QSqlQuery &)> &fn)
{
    return withDatabaseFile(path, [&fn](QSqlDatabase &, QSqlQuery &q) { return fn(q); });
}

// Replaces the rows of both databases with hostile ones. The files and their tables must already
// be there, so main calls ensureSite and ensureServerData first. The second database is filled
// even when the first failed, and the result is true only if both succeeded.
bool addHostileRows(const BenchSite &site, const QStringList &values, const QString &avTag)
{
    const QString serverData =
        QFileInfo(site.databasePath).absolutePath() + QStringLiteral("/kqserver_data.sqlite");
    const bool catalogue = fill(site.databasePath, [&values](QSqlQuery &q) {
        // The old rows go first, so the list holds only hostile values and Class keeps a single
        // row 1383 when the same file is filled again.
        if (!q.exec(QStringLiteral("delete from cloud_tessavane_com")) ||
            !q.exec(QStringLiteral("delete from Class where Classid = 1383")) ||
            !q.exec(QStringLiteral("insert into Class (Classid, ParentID, ClassName, LinkUrl) "
                                   "values (1383, 0, 'music', 'http://127.0.0.1:6818')")))
            return false;
        for (const QString &v : values) {
            q.prepare(QStringLiteral("insert into cloud_tessavane_com (title, pics, addtime, "
                                     "updatetime, ptype) values (?, ?, ?, ?, "
                                     "'yccloudiis_mp3_tessavane_com')"));
            q.addBindValue(v);
            // The name is cut to 1000 characters before the suffix is added: the value of a
            // million characters becomes a name of 1004 that still ends in .mp3.
            q.addBindValue(v.left(1000) + QStringLiteral(".mp3"));
            q.addBindValue(v);
            q.addBindValue(v);
            if (!q.exec()) return false;
        }
        return true;
    });
    const bool data = fill(serverData, [&values, &avTag](QSqlQuery &q) {
        if (!q.exec(QStringLiteral("delete from usermusic")) ||
            !q.exec(QStringLiteral("delete from Performance")))
            return false;
        // Each value gives one usermusic row and two Performance rows, so ten values make ten and
        // twenty.
        for (const QString &v : values) {
            q.prepare(QStringLiteral("insert into usermusic (t, musicname, musicurl, addtime, do1, "
                                     "UserId, lb) values ('music', ?, ?, ?, ?, ?, ?)"));
            // The placeholders are bound by position, so this order must follow the column list
            // above: musicname, musicurl, addtime, do1, UserId, lb. Only do1 gets a fixed text.
            for (const QVariant &p :
                 {QVariant(v), QVariant(v.left(1000) + QStringLiteral(".mp3")), QVariant(v),
                  QVariant(QStringLiteral("加入收藏夹")), QVariant(v), QVariant(v)})
                q.addBindValue(p);
            if (!q.exec()) return false;
            q.prepare(QStringLiteral("insert into Performance (pid, pname, pics, state, addtime, "
                                     "title9, title19, id_key, pid_key) values "
                                     "(0, ?, ?, ?, ?, '加入收藏夹', '置顶', ?, ?)"));
            // Bound in the order pname, pics, state, addtime, id_key, pid_key. id_key takes the
            // configured tag instead of a hostile value, and title9 and title19 are literals in
            // the statement.
            for (const QVariant &p : {QVariant(v), QVariant(v.left(1000) + QStringLiteral(".mp4")),
                                      QVariant(v), QVariant(v), QVariant(avTag), QVariant(v)})
                q.addBindValue(p);
            if (!q.exec()) return false;
            // An open directory named by the value: a featured button's caption in av2.
            q.prepare(QStringLiteral(
                "insert into Performance (pid, title, title15) values (0, ?, '开放目录')"));
            q.addBindValue(v);
            if (!q.exec()) return false;
        }
        return true;
    });
    return catalogue && data;
}

// One window's result. worstRow counts from 0 and stays -1 when no row was played or none made the
// timer late.
struct Figure
{
    QString window;
    double openMs = 0;
    double worstRowMs = 0;
    int worstRow = -1;
    int rows = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    // Qt picks its platform when the application object is made, so the variable has to be set
    // before makeApplication. A value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QApplication> app = makeApplication(argc, argv);
    int settle = 300;
    QString data;
    if (!readOptions(QApplication::arguments(), {{"--settle", &settle}, {"--data", &data}},
                     "bench_hostile [--settle MS] [--data DIR]"))
        return 2;
    // Used only when --data is not given. It lives until main returns, because the client works on
    // the files in it until then.
    QTemporaryDir scratch;
    if (data.isEmpty()) {
        if (!scratch.isValid()) return 1;
        data = scratch.path();
    }
    const BenchSite site = siteAt(data);
    if (!ensureSite(site, 100, true) || !ensureServerData(site)) return 1;

    const std::unique_ptr<Client> client = startClient(site);
    if (!client) return 2;
    AppContext &ctx = *client->ctx;
    const QStringList values = hostileValues(site.root);
    // Done after startClient, because the tag comes from the client's context, and before runMain
    // opens the first window.
    if (!addHostileRows(site, values, ctx.text(ConfigText::AvTag))) return 1;
    if (runMain(ctx) != FirstWindow::TvPlayer) {
        std::fprintf(stderr, "start-up did not open the TV player\n");
        return 1;
    }
    // Lets the background counts and the start-up events finish, so that their work is not charged
    // to the first window measured.
    ctx.counts.waitForDone();
    spin(1000);

    LatenessProbe probe;
    probe.start();
    std::vector<Figure> figures;
    const QString musicMode = ctx.text(ConfigText::MusicModeBanner);
    for (const QString &name : {QStringLiteral("musickqserver_data_Data"), QStringLiteral("mp3"),
                                QStringLiteral("musicav"), QStringLiteral("av2")}) {
        Figure f;
        f.window = name;
        const bool videos = name == QStringLiteral("musicav") || name == QStringLiteral("av2");
        // The caption is a single object shared through the context, so without this the window
        // would open under the caption left by the one before it.
        if (videos)
            ctx.musicCaption.set(QStringLiteral("正在播放MP4..."));
        else
            ctx.musicCaption.setMusicMode(musicMode);
        // Events raised by the caption change run out before the reset, which leaves only the
        // opening in openMs.
        spin(settle);
        probe.reset();
        QWidget *w = nullptr;
        try {
            w = ctx.windows.show(name);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s did not open: %s\n", qPrintable(name),
                         qPrintable(describe(e)));
            return 1;
        }
        // The probe's timer runs on this thread and cannot fire while show() blocks it. The delay
        // is seen only once the event loop runs again, so worst() must be read after this.
        spin(settle);
        f.openMs = probe.worst();
        DataControl *list = nullptr;
        std::function<void()> play;
        // The four windows are of two classes with no common type used here, so the list and the
        // play action are taken from whichever cast succeeds. If neither does, list stays null and
        // the run stops below.
        if (auto *p = qobject_cast<PlayerWindow *>(w)) {
            list = &p->dataControl();
            play = [p] { p->onPlayClicked(); };
        } else if (auto *m = qobject_cast<Mp3Window *>(w)) {
            list = &m->dataControl();
            play = [m] { m->onPlayClicked(); };
        }
        if (!list || !list->model()) {
            std::fprintf(stderr, "%s shows no list\n", qPrintable(name));
            return 1;
        }
        // Set again after the opening, so the rows are played under the intended caption whatever
        // the opening did to it.
        if (videos)
            ctx.musicCaption.set(QStringLiteral("正在播放MP4..."));
        else
            ctx.musicCaption.setMusicMode(musicMode);
        f.rows = list->model()->rowCount();
        for (int row = 0; row < f.rows; ++row) {
            // Reset for every row, so a long block is put down to the row that caused it and not
            // to the rows after it.
            probe.reset();
            list->setCurrentRow(row);
            play();
            // Catches both the block inside the play handler and what the player does on this
            // thread during the settle time. A larger --settle therefore watches each row for
            // longer.
            spin(settle);
            // The comparison is strict, so the first of equal rows is kept: 12, 40 and 40 ms
            // report row 1.
            if (probe.worst() > f.worstRowMs) {
                f.worstRowMs = probe.worst();
                f.worstRow = row;
            }
        }
        figures.push_back(f);
        w->close();
        spin(settle);
    }

    // Only the row figures enter the target; the opening times are printed but not judged.
    double worst = 0;
    std::printf("Hostile rows (%lld values), each window opened, its list shown and every row "
                "played with the real player, offscreen\n",
                static_cast<long long>(values.size()));
    for (const Figure &f : figures) {
        std::printf("%-24s open %8.1f ms   %3d rows shown and played: worst %8.1f ms (row %d)\n",
                    qPrintable(f.window), f.openMs, f.rows, f.worstRowMs, f.worstRow);
        worst = std::max(worst, f.worstRowMs);
    }
    if (QFileInfo::exists(site.root + QStringLiteral("/marker")))
        std::printf("a hostile value ran as a command: the marker file exists\n");
    std::printf("target hostile rows interface blocked: %.1f ms (100 ms): %s\n", worst,
                worst < 100 ? "met" : "MISSED");
    return 0;
}
