// The TV player's lists: featured directories and all videos.
#include "catalogue/Dialect.h"
#include "core/AppContext.h"
#include "platform/Ui.h"
#include "players/CountCaption.h"
#include "players/DataControl.h"
#include "players/TvPlayerWindow.h"

#include <QPushButton>
#include <QSqlRecord>

namespace site {

void TvPlayerWindow::fillFeaturedButtons()
{
    const QString sql = statementFor(
        ctx().catalogue.dialect(), QStringLiteral("select top 19 pid,title from Performance where  "
                                                  "title15 ='tvzhongk开放目录' and pid>0 "));
    int n = 0;
    ctx().catalogue.walk(sql, {}, [&](const QSqlRecord &row) {
        if (n >= kFeaturedButtons) return;
        m_featuredPids[n] = row.value(QStringLiteral("pid")).toInt();
        setFeaturedCaption(n, displayText(row.value(QStringLiteral("title"))));
        ++n;
    });
    disableFeaturedFrom(n);
}

// The TV server's videos, as Load shows them. The count runs off the interface thread: the
// window and its first list do not wait for it.
void TvPlayerWindow::updateTvVideosCount()
{
    countIntoCaption(ctx(), m_allVideosButton, QStringLiteral("全部视频计数"),
                     QStringLiteral("select count(articleid) from article where (DefaultPic like "
                                    "'%mp4%' or DefaultPic like '%mov%') and server_ip like ?"),
                     {tvServerPattern()}, QStringLiteral("全部视频（"), QStringLiteral("个）"));
}

// Every server's videos, as the all-videos list shows them; replaces a count still running.
void TvPlayerWindow::updateAllVideosCount()
{
    countIntoCaption(ctx(), m_allVideosButton, QStringLiteral("全部视频计数"),
                     QStringLiteral("select   count(articleid)  from article   where (DefaultPic "
                                    "like '%mp4%' or DefaultPic like '%mov%'  )   "),
                     {}, QStringLiteral("全部视频（"), QStringLiteral("个）"));
}

void TvPlayerWindow::onFeaturedClicked(int index)
{
    const int pid = m_featuredPids.at(index);
    showArticles(selectTop(ctx().catalogue.dialect(), 50,
                           QStringLiteral("* from article where classid = ? and server_ip like ? "
                                          "order by UpdateTime desc")),
                 {pid, tvServerPattern()}, [this, index, pid] {
                     chooseFeatured(index, QString::number(pid));
                     ctx().musicCaption.set(tvIp());
                 });
}

void TvPlayerWindow::onAllVideosClicked()
{
    ctx().musicCaption.set(QStringLiteral("正在播放MP4...") + QStringLiteral("（") +
                           ctx().text(ConfigText::RegistrationNotice) + QStringLiteral("）"));
    // The count is started once the list is shown: a click whose list fails says so once, not
    // a second time when its count fails too. A count still pending goes with the failed list.
    ctx().counts.cancel(m_allVideosButton);
    showArticles(
        QStringLiteral(" select   *   from article   where (DefaultPic like '%mp4%'  or DefaultPic "
                       "like '%mov%' )   order by  UpdateTime desc"),
        {}, [this] { updateAllVideosCount(); });
}

} // namespace site
