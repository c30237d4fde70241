/*
 * Runs a video window over the Performance table, with a VideoKind supplying what differs between
 * the windows. Small methods return row filters, and both the lists and the counts on the buttons
 * are built from them, so a changed filter changes the two together. load() and the list buttons
 * build the connection string anew and then do their database work inside
 * withServerDataConnection(). playAddress() turns the current row into a media address, and
 * showPlayedRow() updates the window after a play.
 */
#include "players/VideoWindow.h"

#include "core/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Ui.h"
#include "players/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace site {

// The base class is built before m_kind, so the name has to come from the parameter. m_kind is the
// window's own copy, and the handlers read that copy later.
VideoWindow::VideoWindow(AppContext &ctx, const VideoKind &kind,
                         std::unique_ptr<MediaPlayer> player, QWidget *parent)
    : ServerDataPlayer(ctx, kind.name, std::move(player), parent), m_kind(kind)
{
    setPlayRowColour(kLightRed);
    m_playedIdText = addPlayRowText(QStringLiteral("Text2"), QStringLiteral("播放编号"));
    m_pinnedButton = addListButton(QStringLiteral("Command2"), QStringLiteral("推荐"),
                                   [this] { onPinnedClicked(); });
    m_taggedButton = addListButton(QStringLiteral("Command3"), QStringLiteral("热点"),
                                   [this] { onTaggedClicked(); });
    m_favouritesButton = addListButton(QStringLiteral("Command5"), QStringLiteral("MP4"),
                                       [this] { onFavouritesClicked(); });
    addListButton(QStringLiteral("Command10"), QStringLiteral("设置"),
                  [this] { showWindow(WindowName::Settings); });
    addBottomButton(QStringLiteral("Command4"), QStringLiteral("web"), [this] { onWebClicked(); });
    addBottomButton(QStringLiteral("Command8"), QStringLiteral("下载"),
                    [this] { onDownloadClicked(); });
    openOnUpload(WindowName::VideoUpload);
    if (!kind.otherWindow.isEmpty()) {
        // The caption can come from the parameter because it is used at once. The handler runs
        // after the constructor has returned, so it reads m_kind instead.
        addListButton(QStringLiteral("Command9"), kind.otherWindow,
                      [this] { showWindow(m_kind.otherWindow); });
    }
}

// Rows of the lists; their counts count the same rows.

RowFilter VideoWindow::tagged() const
{
    // The tag is bound as a parameter and is read from the configuration each time a filter is
    // built.
    return {QStringLiteral("id_key = ?"), {ctx().text(ConfigText::AvTag)}};
}

RowFilter VideoWindow::favourites() const
{
    return both({QStringLiteral("title9 = %1").arg(literal(QStringLiteral("加入收藏夹"))), {}},
                videoType(false));
}

RowFilter VideoWindow::pinned() const
{
    // Built on favourites(), so a row marked 置顶 is listed only when it is also a favourite and
    // passes the video type filter. A change to favourites() therefore changes this list and its
    // count as well.
    return both({QStringLiteral("title19 = %1").arg(literal(QStringLiteral("置顶"))), {}},
                favourites());
}

void VideoWindow::updateFavouritesCount()
{
    countRows(m_favouritesButton, QStringLiteral("MP4"), QStringLiteral("Performance"),
              favourites());
}

void VideoWindow::updatePinnedCount()
{
    countRows(m_pinnedButton, QStringLiteral("推荐"), QStringLiteral("Performance"), pinned());
}

// After Load the third button counts the tagged videos only; 热点 counts every tagged row.
void VideoWindow::updateTaggedVideosCount()
{
    countRows(m_taggedButton, QStringLiteral("全部"), QStringLiteral("Performance"),
              both(tagged(), videoType(false)));
}

void VideoWindow::updateTaggedCount()
{
    countRows(m_taggedButton, QStringLiteral("热点"), QStringLiteral("Performance"), tagged());
}

void VideoWindow::load()
{
    grid().setColumnWidthTwips(1, 1600);
    setInfoText(ctx().state.mediaBaseUrl);
    buildDataConnectionString();
    withServerDataConnection([this] {
        // captionAddress is a pointer to a member of AppState, so the address is looked up at this
        // moment: mediaBaseUrl for v318, dataServerHost for av2. It is null by default, and a kind
        // has to set it before load() runs.
        setWindowTitle(ctx().text(m_kind.captionText) + ctx().state.*m_kind.captionAddress +
                       QStringLiteral("  ip：") + ctx().state.serverAddress);
        rebuildTypeFilter();
        showRows(QStringLiteral("Performance"), tagged(), QStringLiteral("addtime desc"),
                 QStringLiteral("pname"));
        fillFeatured(m_kind.featuredStatement, m_kind.featuredCaptionColumn,
                     m_kind.featuredSlotColumn);
        updateFavouritesCount();
        updatePinnedCount();
        updateTaggedVideosCount();
        setMusicMode();
    });
    // Outside the callback, so the start depends only on withServerDataConnection() returning
    // normally.
    timer()->start();
}

void VideoWindow::onPinnedClicked()
{
    buildDataConnectionString();
    withServerDataConnection([this] {
        setMusicMode();
        showRows(QStringLiteral("Performance"), pinned(), m_kind.listOrder,
                 QStringLiteral("pname"));
        // Counted once the list is shown: a failing click gives one message.
        updatePinnedCount();
    });
}

void VideoWindow::onTaggedClicked()
{
    buildDataConnectionString();
    withServerDataConnection([this] {
        setMusicMode();
        showRows(QStringLiteral("Performance"), tagged(), m_kind.listOrder,
                 QStringLiteral("pname"));
        updateTaggedCount();
    });
}

void VideoWindow::onFavouritesClicked()
{
    buildDataConnectionString();
    withServerDataConnection([this] {
        setModeCaption(QStringLiteral("正在播放MP4..."));
        // The switch only decides the order here: on, the database's own order.
        const bool favouritesOn = favouritesSwitchOn();
        showRows(QStringLiteral("Performance"), favourites(),
                 favouritesOn ? QString() : QStringLiteral("addtime desc"),
                 QStringLiteral("pname"));
        updateFavouritesCount();
    });
}

void VideoWindow::onFeaturedClicked(int index)
{
    buildDataConnectionString();
    ServerDataPlayer::onFeaturedClicked(index);
}

RowFilter VideoWindow::featuredRows(int index) const
{
    // For av2, a button whose slot is 42 lists the video rows with pid = 42. For v318 the rows
    // must carry the tag, and pid_key must equal the button's class name. The slot is bound, but
    // the column name is put into the SQL as it stands, so it must be a fixed name from the kind.
    const RowFilter among = m_kind.featuredAmongTagged ? tagged() : videoType(false);
    return both(among, {m_kind.featuredColumn + QStringLiteral(" = ?"), {featuredSlot(index)}});
}

QString VideoWindow::playAddress() const
{
    // For av2 a row with pics "a.mp4" plays from /admin/v/2/a.mp4 below mediaBaseUrl, or from
    // /fujianfiles/a.mp4 in music mode. The folder brings the slash on both sides.
    const QString &folder = musicMode() ? m_kind.musicModePlayFolder : m_kind.playFolder;
    return ctx().state.mediaBaseUrl + folder + field("pics");
}

void VideoWindow::showPlayedRow()
{
    showEntry("id", "pname", "addtime", "state");
    step([this] { m_playedIdText->setText(field("id")); });
    // Replaces the caption that load() composed; a kind without the flag keeps it.
    if (m_kind.captionIsPlayedAddress) step([this] { setWindowTitle(player().url()); });
}

void VideoWindow::onDownloadClicked()
{
    // Before the first play there is no address: the browser is not started with nothing.
    const QString address = player().url();
    if (address.isEmpty()) {
        ctx().dialogs.message(QStringLiteral("还没有播放过视频，没有可以下载的地址。"));
        return;
    }
    openInBrowser(address);
}

void VideoWindow::onWebClicked()
{
    openInBrowser(ctx().state.mediaBaseUrl + QStringLiteral("/av.asp"));
}

} // namespace site
