/*
 * Sets up a catalogue with sample uploads, opens the music window on it and drives that window as
 * a user would. The constructor writes the rows first, open() then builds and loads the window,
 * and only after that can search(), gridTitles() and the control lookups be used, as they go
 * through the window pointer.
 */
#include "support/MusicSite.h"

#include "players/DataControl.h"
#include "support/Lists.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>

namespace site::test {

using namespace Qt::Literals::StringLiterals;

MusicSite::MusicSite()
{
    s.cat.setClassLink(ClassRow::MusicSite, s.server.base());
    song(u"春江花月夜"_s, u"music_tessavane_com/a.mp3"_s, u"2024-05-01 08:00:00"_s);
    song(u"茉莉花"_s, u"music_tessavane_com/b.mp3"_s, u"2024-05-03 08:00:00"_s);
    song(u"梁祝"_s, u"music_tessavane_com/c.mp3"_s, u"2024-05-02 08:00:00"_s);
    s.cat.exec(u"insert into cloud_tessavane_com (title, pics, addtime, updatetime, ptype) "
               "values ('西湖春景（视频）', 'tv/west.mp4', '2024-02-02 10:00:00', "
               "'2024-02-03 11:00:00', 'yccloudiis_tv')"_s);
}

// Runs before the member s is destroyed, so the window goes while the context it was built on
// still exists.
MusicSite::~MusicSite()
{
    delete window;
}

// The update time is 20:00 on the day of the upload: "2024-05-01 08:00:00" gives "2024-05-01
// 20:00:00".
void MusicSite::song(const QString &title, const QString &pics, const QString &time)
{
    s.cat.exec(u"insert into cloud_tessavane_com (title, pics, addtime, updatetime, ptype) "
               "values (?, ?, ?, ?, 'yccloudiis_mp3_tessavane_com')"_s,
               {title, pics, time, time.left(10) + u" 20:00:00"_s});
}

Mp3Window *MusicSite::open(bool scriptedPlayer)
{
    std::unique_ptr<MediaPlayer> p;
    if (scriptedPlayer) {
        auto sp = std::make_unique<ScriptedPlayer>();
        // The plain pointer is kept for the test before ownership moves on to the window.
        scripted = sp.get();
        p = std::move(sp);
    }
    window = new Mp3Window(*s.t.ctx, std::move(p));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->load();
    window->show();
    if (!waitForLists(window)) qWarning("my music's Load did not end");
    return window;
}

QStringList MusicSite::gridTitles() const
{
    QStringList titles;
    ListModel *m = window->dataControl().model();
    const int column = m->record().indexOf(u"title"_s);
    for (int r = 0; r < m->rowCount(); ++r)
        titles << m->index(r, column).data().toString();
    return titles;
}

QString MusicSite::song(const QString &pics) const
{
    return s.server.base() + u"/"_s + pics;
}

void MusicSite::search(const QString &text)
{
    child<QLineEdit>(u"Text1"_s)->setText(text);
    QTest::mouseClick(child<QPushButton>(u"Command11"_s), Qt::LeftButton);
    // A timeout only warns; the test goes on with whatever rows are there.
    if (!waitForList(window->dataControl())) qWarning("the search's list did not arrive");
}

} // namespace site::test
