/*
 * Shows songs from usermusic and videos from Performance in one grid with one play button. A list
 * click opens the connection, sets the mode caption, fills the grid and then starts the count for
 * its button. Play, the status lines and the download pick their columns by that mode, so the mode
 * and the rows in the grid have to change together. load() must run before the list handlers,
 * because it builds the connection string and the type filter they use.
 */
#include "players/ServerDataWindow.h"

#include "catalogue/Dialect.h"
#include "catalogue/SiteRows.h"
#include "core/AppContext.h"
#include "platform/Guard.h"
#include "platform/Ui.h"
#include "players/DataControl.h"
#include "players/DataGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace site {

ServerDataWindow::ServerDataWindow(AppContext &ctx, std::unique_ptr<MediaPlayer> player,
                                   QWidget *parent)
    : ServerDataPlayer(ctx, WindowName::ServerData, std::move(player), parent)
{
    m_recommendedButton = addListButton(QStringLiteral("Command2"), QStringLiteral("推荐"),
                                        [this] { onRecommendedClicked(); });
    m_allMusicButton = addListButton(QStringLiteral("Command3"), QStringLiteral("全部"),
                                     [this] { onAllMusicClicked(); });
    m_videosButton = addListButton(QStringLiteral("Command5"), QStringLiteral("MP4"),
                                   [this] { onVideosClicked(); });
    addListButton(QStringLiteral("Command10"), QStringLiteral("设置"),
                  [this] { showWindow(WindowName::Settings); });
    addBottomButton(QStringLiteral("Command9"), QStringLiteral("web"), [this] { onWebClicked(); });
    addBottomButton(QStringLiteral("Command8"), QStringLiteral("上传"),
                    [this] { showWindow(WindowName::MusicUpload); });
    addBottomButton(QStringLiteral("Command4"), QStringLiteral("下载"),
                    [this] { onDownloadClicked(); });
    openOnUpload(WindowName::ServerUpload);
}

namespace {

// The music lists and their counts, sent as the forms write them. Load lists with the one form
// of the uploader test and 全部 with the other; rows without an uploader are in neither.
const QString kRecommendedCount =
    QStringLiteral("select   count(id)  from usermusic  where t='music'  and ( do1='加入收藏夹'or "
                   "UserId='系统推荐') ");
// The same condition as in the count above, so the two must change together. Its parentheses make
// t='music' apply to both halves of the or.
const QString kRecommendedList =
    QStringLiteral(" select   *  from usermusic   where t='music'  and ( do1='加入收藏夹'or "
                   "UserId='系统推荐')   order by addtime desc");
// For a row whose UserId is null the comparison is unknown, and not(unknown) is unknown too, so
// the where clause drops the row.
const QString kAllMusicCount = QStringLiteral(
    "select   count(id)  from usermusic   where t='music' and not(UserId = '系统推荐') ");
const QString kLoadMusicList = QStringLiteral(" select   *  from usermusic   where t='music' and "
                                              "not(UserId = '系统推荐')  order by addtime desc");
const QString kAllMusicList = QStringLiteral(" select   *  from usermusic   where t='music'   and "
                                             "UserId <> '系统推荐'  order by addtime desc");

} // namespace

// Rows of the lists; their counts count the same rows.

RowFilter ServerDataWindow::videos(bool favouritesOn) const
{
    const QString tag = ctx().text(ConfigText::VideoTag);
    // both() adds no parentheses, so the or brings its own; without them a matching id_key alone
    // would let in rows of any file name.
    const RowFilter owner = favouritesOn ? RowFilter{QStringLiteral("(title9 = ? or id_key = ?)"),
                                                     {QStringLiteral("加入收藏夹"), tag}}
                                         : RowFilter{QStringLiteral("id_key = ?"), {tag}};
    return both(videoType(true), owner);
}

// Unlike videos(), this does not test pname, so a featured list can hold names other than MP4 and
// MOV.
RowFilter ServerDataWindow::featuredRows(int index) const
{
    return {QStringLiteral("id_key = ? and pid_key = ?"),
            {ctx().text(ConfigText::VideoTag), featuredSlot(index)}};
}

QString ServerDataWindow::featuredOrder() const
{
    return QStringLiteral("addtime desc");
}

void ServerDataWindow::updateRecommendedCount()
{
    countOf(m_recommendedButton, QStringLiteral("推荐"), kRecommendedCount);
}

void ServerDataWindow::updateAllMusicCount()
{
    countOf(m_allMusicButton, QStringLiteral("全部"), kAllMusicCount);
}

void ServerDataWindow::updateVideosCount(bool favouritesOn)
{
    countRows(m_videosButton, QStringLiteral("MP4"), QStringLiteral("Performance"),
              videos(favouritesOn));
}

void ServerDataWindow::load()
{
    buildDataConnectionString();
    withServerDataConnection([this] {
        // At 20 twips to the point, 1600 twips are 80 points.
        grid().setColumnWidthTwips(1, 1600);
        setInfoText(ctx().state.mediaBaseUrl);
        setWindowTitle(ctx().text(ConfigText::ServerDataBanner) + ctx().state.dataServerHost);
        // Has to come before the video count: videos() puts these fragments into its condition.
        rebuildTypeFilter();

        dataControl().setCaption(QStringLiteral("music...."));
        showStatement(kLoadMusicList, QStringLiteral("musicname"));

        // ClassName serves as both caption and slot, so a featured list selects the rows whose
        // pid_key equals the class name on the button.
        fillFeatured(SiteRows::childrenStatement(ClassRow::ServerDataFeatured, 17), "ClassName",
                     "ClassName");

        updateVideosCount(favouritesSwitchOn());
        updateRecommendedCount();
        updateAllMusicCount();
        setMusicMode();
    });
    // Not reached when the work above throws, so a failed load does not start the timer.
    timer()->start();
}

void ServerDataWindow::onRecommendedClicked()
{
    withServerDataConnection([this] {
        setMusicMode();
        showStatement(kRecommendedList, QStringLiteral("musicname"));
        // Counted once the list is shown: a failing click gives one message.
        updateRecommendedCount();
    });
}

void ServerDataWindow::onAllMusicClicked()
{
    withServerDataConnection([this] {
        setMusicMode();
        showStatement(kAllMusicList, QStringLiteral("musicname"));
        updateAllMusicCount();
    });
}

void ServerDataWindow::onVideosClicked()
{
    withServerDataConnection([this] {
        // Read once, so that the filter, the order and the count all follow the same state of the
        // switch.
        const bool favouritesOn = favouritesSwitchOn();
        setModeCaption(QStringLiteral("正在播放MP4..."));
        showRows(QStringLiteral("Performance"), videos(favouritesOn),
                 favouritesOn ? QStringLiteral("title9 asc, addtime desc")
                              : QStringLiteral("addtime desc"),
                 QStringLiteral("pname"));
        updateVideosCount(favouritesOn);
    });
}

// A missing column makes field() throw, so no partial address is returned. With a base of B, a
// video whose pics is 7.mp4 gives B/admin/v/2/7.mp4, and a song whose musicurl is a.mp3 gives
// B/music_tessavane_com/a.mp3. A musicurl that holds "http" is returned unchanged.
QString ServerDataWindow::playAddress() const
{
    if (!musicMode())
        return ctx().state.mediaBaseUrl + QStringLiteral("/admin/v/2/") + field("pics");
    const QString url = field("musicurl");
    if (url.contains(QStringLiteral("http"))) return url;
    return ctx().state.mediaBaseUrl + QStringLiteral("/music_tessavane_com/") + url;
}

void ServerDataWindow::showPlayedRow()
{
    // Each text is set in a step of its own, so a missing column costs only the text that needs
    // it.
    if (!musicMode()) {
        step([this] { dataControl().setCaption(field("pname")); });
        showEntry("id", "pname", "addtime", "state");
        return;
    }
    step([this] { dataControl().setCaption(field("musicname")); });
    // Stays false when musicurl cannot be read, and the entry then gets the two ordinary lines.
    bool absolute = false;
    step([&] { absolute = field("musicurl").contains(QStringLiteral("http")); });
    if (absolute) {
        // The entry's own address: the second line keeps its text.
        step([this] {
            setStatusLine(field("musicurl") + QStringLiteral("    ") + field("addtime"));
        });
        return;
    }
    step([this] {
        setStatusLine(QStringLiteral("播放中：【") + field("id") + QStringLiteral("】 ") +
                      field("musicname"));
    });
    step([this] {
        // A song's size stands in lb, a video's in state.
        setDetailLine(QStringLiteral("上传时间：") + field("addtime") + QStringLiteral("  大小：") +
                      field("lb"));
    });
}

void ServerDataWindow::onDownloadClicked()
{
    if (dataControl().eof()) return;
    // Built as play builds it: a column the row lacks skips the step, and the browser is not
    // started with a part of an address. An address that is no web address is refused aloud,
    // as in every other window.
    QString address;
    // step() swallows a failure and returns nothing, so this flag tells a finished address from
    // one that never came. It is set after the assignment, hence only once playAddress() has
    // returned.
    bool built = false;
    step([&] {
        address = playAddress();
        built = true;
    });
    if (built) openInBrowser(address);
}

void ServerDataWindow::onWebClicked()
{
    openTvIndexPage();
}

} // namespace site
