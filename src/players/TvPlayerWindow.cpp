/*
 * Builds the TV player's window, fills it on load and tells the base player which address a row
 * plays from. The lists opened here go through showArticles(), so they share one connection string
 * and the same pair of columns. load() first makes sure that a settings row exists, because the
 * server pattern for the first list and its count is built from that row. The window's title
 * follows the shared music caption, which load() and each shown play write.
 */
#include "players/TvPlayerWindow.h"

#include "catalogue/Dialect.h"
#include "catalogue/SiteRows.h"
#include "core/AppContext.h"
#include "platform/Guard.h"
#include "platform/Ui.h"
#include "players/DataControl.h"
#include "players/DataGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace site {

TvPlayerWindow::TvPlayerWindow(AppContext &ctx, std::unique_ptr<MediaPlayer> player,
                               QWidget *parent)
    : PlayerWindow(ctx, WindowName::TvPlayer, kFeaturedButtons, QStringLiteral("serverip"),
                   std::move(player), parent)
{
    setPlayRowColour(kLightRed);
    m_playedIdText = addPlayRowText(QStringLiteral("Text2"), QStringLiteral("播放编号"));
    // Setting the text from code emits textChanged too, so tvPlayerEntry follows both a typed
    // number and the id that showPlayedRow() puts here. The lambda holds a reference to the
    // context, which must outlive this window.
    connect(m_playedIdText, &QLineEdit::textChanged, this,
            [&ctx](const QString &entry) { ctx.tvPlayerEntry = entry; });
    rememberPlayedBy(QStringLiteral("articleid"));

    m_allVideosButton = addListButton(QStringLiteral("Command5"), QStringLiteral("MP4"),
                                      [this] { onAllVideosClicked(); });
    const QString siteName = ctx.text(ConfigText::SiteName);
    addListButton(QStringLiteral("Command2"), siteName, [this] { showWindow(WindowName::Hub); });
    addListButton(QStringLiteral("Command3"), QStringLiteral("mp3"),
                  [this] { showWindow(WindowName::MyMusic); });
    addListButton(QStringLiteral("Command9"), QStringLiteral("tv2"),
                  [this] { showWindow(WindowName::ServerData); });
    addListButton(QStringLiteral("Command10"), QStringLiteral("设置"),
                  [this] { showWindow(WindowName::Settings); });
    addBottomButton(QStringLiteral("Command4"), QStringLiteral("web"), [this] { onWebClicked(); });
    addBottomButton(QStringLiteral("Command8"), QStringLiteral("下载"),
                    [this] { onDownloadClicked(); });
    // The caption is shared: other player windows write it while this one is open.
    setWindowTitle(ctx.musicCaption.text());
    connect(&ctx.musicCaption, &MusicCaption::changed, this, &QWidget::setWindowTitle);
    openOnUpload(WindowName::VideoUpload);
}

TvPlayerWindow::~TvPlayerWindow()
{
    // The entry is shared through the context, so it is emptied here and does not outlast the
    // window that supplied it.
    ctx().tvPlayerEntry.clear();
}

QString TvPlayerWindow::tvIp() const
{
    return displayText(SiteRows(ctx().catalogue).tvIp());
}

QString TvPlayerWindow::tvServerPattern() const
{
    // A TV address of "tv1" gives "%tv1%", so server_ip may have other text around it. An empty
    // address gives "%%", which matches every server_ip that is not null.
    return QStringLiteral("%") + tvIp() + QStringLiteral("%");
}

void TvPlayerWindow::showArticles(const QString &sql, const QVariantList &params)
{
    showList(ctx().state.catalogueConnectionString, sql, params, QStringLiteral("title"),
             QStringLiteral("UpdateTime"));
}

void TvPlayerWindow::load()
{
    grid().setColumnWidthTwips(1, 1600);

    const SiteRows rows(ctx().catalogue);
    // Without a settings row the TV server is taken to be the site's own server.
    if (rows.tvRowCount() == 0) rows.addTvRow(ctx().state.serverAddress);

    setInfoText(QStringLiteral("serverip:") + ctx().state.serverAddress);

    showArticles(
        selectTop(ctx().catalogue.dialect(), 30,
                  QStringLiteral("* from article where (DefaultPic like '%mp4%' or DefaultPic like "
                                 "'%mp3%' or DefaultPic like '%mov%') and server_ip like ? "
                                 "order by UpdateTime desc")),
        {tvServerPattern()});

    fillFeaturedButtons();
    updateTvVideosCount();

    ctx().state.siteHost = ctx().state.serverAddress;
    ctx().musicCaption.set(ctx().text(ConfigText::TvBanner) + QStringLiteral(" tvIP:[") + tvIp() +
                           QStringLiteral("]  域名ip：") + ctx().state.serverAddress);
    // Started last: if a step above throws, this call does not start the automatic advance.
    timer()->start();
}

QString TvPlayerWindow::playAddress() const
{
    // With server_ip "tv1" and DefaultPic "a.mp4" this gives "tv1/tv_iis_tessavane_com/a.mp4". No
    // scheme is added, and the slashes come from the middle part.
    return field("server_ip") + QStringLiteral("/tv_iis_tessavane_com/") + field("DefaultPic");
}

void TvPlayerWindow::showPlayedRow()
{
    showEntry("articleid", "title", "UpdateTime", "authorname");
    step([this] { m_playedIdText->setText(field("articleid")); });
    step([this] { ctx().musicCaption.set(player().url()); });
}

void TvPlayerWindow::onDownloadClicked()
{
    // Nothing without a current row.
    if (dataControl().eof()) return;
    // The address comes from the current row, not from the player, so a row can be downloaded
    // before it has been played.
    openInBrowser(playAddress());
}

void TvPlayerWindow::onWebClicked()
{
    openTvIndexPage();
}

} // namespace site
