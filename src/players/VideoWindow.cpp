#include "players/VideoWindow.h"

#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Ui.h"
#include "players/DataGrid.h"
#include "core/AppContext.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace site {

VideoWindow::VideoWindow(AppContext &ctx, const QString &name, std::unique_ptr<MediaPlayer> player,
                         QWidget *parent)
    : ServerDataPlayer(ctx, name, std::move(player), parent)
{
    setBackColour(m_playButton, kLightRed);
    setBackColour(m_repeatCheck, kLightRed);
    m_infoText->setAccessibleName(QStringLiteral("媒体地址"));
    m_playedIdText = addPlayRowText(QStringLiteral("Text2"), QStringLiteral("播放编号"));
    m_pinnedButton = addListButton(QStringLiteral("Command2"), QStringLiteral("推荐"),
                                   [this] { onPinnedClicked(); });
    m_taggedButton = addListButton(QStringLiteral("Command3"), QStringLiteral("热点"),
                                   [this] { onTaggedClicked(); });
    m_favouritesButton = addListButton(QStringLiteral("Command5"), QStringLiteral("MP4"),
                                       [this] { onFavouritesClicked(); });
    addListButton(QStringLiteral("Command10"), QStringLiteral("设置"),
                  [this] { showWindow(QStringLiteral("sys")); });
    addBottomButton(QStringLiteral("Command4"), QStringLiteral("web"), [this] { onWebClicked(); });
    addBottomButton(QStringLiteral("Command8"), QStringLiteral("下载"),
                    [this] { onDownloadClicked(); });
    onEvent(m_uploadButton, &QPushButton::clicked, this, ctx.dialogs, QStringLiteral("上传"),
            [this] { showWindow(QStringLiteral("sc")); });
}

// Rows of the lists; their counts count the same rows.

RowFilter VideoWindow::tagged() const
{
    return {QStringLiteral("id_key = ?"), {m_ctx.text(ConfigText::AvTag)}};
}

RowFilter VideoWindow::favourites() const
{
    return both({QStringLiteral("title9 = %1").arg(literal(QStringLiteral("加入收藏夹"))), {}},
                videoType(false));
}

RowFilter VideoWindow::pinned() const
{
    return both({QStringLiteral("title19 = %1").arg(literal(QStringLiteral("置顶"))), {}},
                favourites());
}

void VideoWindow::updateFavouritesCount()
{
    setCountCaption(m_favouritesButton, QStringLiteral("MP4"),
                    countRows(QStringLiteral("Performance"), favourites()));
}

void VideoWindow::updatePinnedCount()
{
    setCountCaption(m_pinnedButton, QStringLiteral("推荐"),
                    countRows(QStringLiteral("Performance"), pinned()));
}

// After Load the third button counts the tagged videos only; 热点 counts every tagged row.
void VideoWindow::updateTaggedVideosCount()
{
    setCountCaption(m_taggedButton, QStringLiteral("全部"),
                    countRows(QStringLiteral("Performance"), both(tagged(), videoType(false))));
}

void VideoWindow::updateTaggedCount()
{
    setCountCaption(m_taggedButton, QStringLiteral("热点"),
                    countRows(QStringLiteral("Performance"), tagged()));
}

void VideoWindow::load()
{
    m_grid->setColumnWidthTwips(1, 1600);
    m_infoText->setText(m_ctx.state.MediaBaseUrl);
    buildDataConnectionString();
    withNetconntv([this] {
        setWindowTitle(loadCaption());
        rebuildTypeFilter();
        showRows(QStringLiteral("Performance"), tagged(), QStringLiteral("addtime desc"),
                 QStringLiteral("pname"));
        fillFeaturedButtons();
        updateFavouritesCount();
        updatePinnedCount();
        updateTaggedVideosCount();
        setMusicMode();
    });
    m_timer->start();
}

void VideoWindow::onPinnedClicked()
{
    buildDataConnectionString();
    withNetconntv([this] {
        updatePinnedCount();
        setMusicMode();
        showRows(QStringLiteral("Performance"), pinned(), pinnedAndTaggedOrder(),
                 QStringLiteral("pname"));
    });
}

void VideoWindow::onTaggedClicked()
{
    buildDataConnectionString();
    withNetconntv([this] {
        setMusicMode();
        updateTaggedCount();
        showRows(QStringLiteral("Performance"), tagged(), pinnedAndTaggedOrder(),
                 QStringLiteral("pname"));
    });
}

void VideoWindow::onFavouritesClicked()
{
    buildDataConnectionString();
    withNetconntv([this] {
        setModeCaption(QStringLiteral("正在播放MP4..."));
        // The switch only decides the order here: on, the database's own order.
        const bool favouritesOn = favouritesSwitchOn();
        updateFavouritesCount();
        showRows(QStringLiteral("Performance"), favourites(),
                 favouritesOn ? QString() : QStringLiteral("addtime desc"),
                 QStringLiteral("pname"));
    });
}

void VideoWindow::onFeaturedClicked(int index)
{
    buildDataConnectionString();
    ServerDataPlayer::onFeaturedClicked(index);
}

QString VideoWindow::playAddress() const
{
    return m_ctx.state.MediaBaseUrl + playFolder() + field("pics");
}

void VideoWindow::showPlayedRow()
{
    showEntry("id", "pname", "addtime", "state");
    step([this] { m_playedIdText->setText(field("id")); });
}

void VideoWindow::onDownloadClicked()
{
    // Before the first play there is no address: the browser is not started with nothing.
    const QString address = m_player->url();
    if (address.isEmpty()) {
        m_ctx.dialogs.message(QStringLiteral("还没有播放过视频，没有可以下载的地址。"));
        return;
    }
    openInBrowser(address);
}

void VideoWindow::onWebClicked()
{
    openInBrowser(m_ctx.state.MediaBaseUrl + QStringLiteral("/av.asp"));
}

} // namespace site
