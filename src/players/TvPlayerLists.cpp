// The TV player's lists: featured directories and all videos.
#include "catalogue/Dialect.h"
#include "platform/Ui.h"
#include "players/DataControl.h"
#include "players/TvPlayerWindow.h"
#include "startup/AppContext.h"

#include <QPushButton>
#include <QSqlRecord>

namespace site {

void TvPlayerWindow::fillFeaturedButtons()
{
    const Dialect dialect = m_ctx.catalogue.dialect();
    const QString sql = selectTop(dialect, kFeaturedButtons,
                                  QStringLiteral("pid,title from Performance where  title15 =") +
                                      textLiteral(dialect, QStringLiteral("tvzhongk开放目录")) +
                                      QStringLiteral(" and pid>0 "));
    int n = 0;
    m_ctx.catalogue.walk(sql, {}, [&](const QSqlRecord &row) {
        if (n >= kFeaturedButtons) return;
        m_featuredPids[n] = row.value(QStringLiteral("pid")).toInt();
        setCaption(m_command7[n], displayText(row.value(QStringLiteral("title"))));
        ++n;
    });
    for (int i = n; i < kFeaturedButtons; ++i) {
        m_command7[i]->setEnabled(false);
        setCaption(m_command7[i], QStringLiteral("敬请期待"));
    }
}

void TvPlayerWindow::updateCountCaption()
{
    const QVariant count = m_ctx.catalogue.scalar(
        QStringLiteral("select count(articleid) from article where (DefaultPic like '%mp4%' or "
                       "DefaultPic like '%mov%') and server_ip like ?"),
        {tvServerPattern()});
    setCaption(m_command5,
               QStringLiteral("全部视频（") + displayText(count) + QStringLiteral("个）"));
}

void TvPlayerWindow::onCommand7Clicked(int index)
{
    const int pid = m_featuredPids.at(index);
    showList(selectTop(m_ctx.catalogue.dialect(), 50,
                       QStringLiteral("* from article where classid = ? and server_ip like ? "
                                      "order by UpdateTime desc")),
             {pid, tvServerPattern()});

    for (QPushButton *b : m_command7)
        setBackColour(b, QColor());
    setBackColour(m_command7[index], kGreen);

    setBackColour(m_command6, kGreen);
    m_command6->setEnabled(true);
    setCaption(m_command6, QStringLiteral("视频》上传！"));

    m_ctx.state.UploadClassId = QString::number(pid);
    m_ctx.state.UploadClassTitle = QStringLiteral("  [") + m_command7[index]->text() +
                                   QStringLiteral("] >> pid:") + QString::number(pid);
    setWindowTitle(tvIp());
}

void TvPlayerWindow::onCommand5Clicked()
{
    setWindowTitle(QStringLiteral("正在播放MP4...") + QStringLiteral("（") +
                   m_ctx.text(QStringLiteral("RegistrationNotice")) + QStringLiteral("）"));
    const QVariant count = m_ctx.catalogue.scalar(QStringLiteral(
        "select   count(articleid)  from article   where (DefaultPic like '%mp4%' or "
        "DefaultPic like '%mov%'  )   "));
    setCaption(m_command5,
               QStringLiteral("全部视频（") + displayText(count) + QStringLiteral("个）"));
    showList(
        QStringLiteral(" select   *   from article   where (DefaultPic like '%mp4%'  or DefaultPic "
                       "like '%mov%' )   order by  UpdateTime desc"),
        {});
}

} // namespace site
