#pragma once

#include "players/Mp3Window.h"
#include "support/PageSite.h"

#include <QLabel>

namespace site::test {

// The my-music window on a page site: three music uploads (b, c, a newest first, under
// "music_tessavane_com/"), a video entry and a document that only a search finds. The page
// server answers every song with a page, which no player can play.
struct MusicSite
{
    MusicSite();
    ~MusicSite();

    void song(const QString &title, const QString &pics, const QString &time);
    // The window on a scripted player (null: the real one).
    Mp3Window *open(bool scriptedPlayer = true);

    template <typename T> T *child(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    QString label(const QString &name) const { return child<QLabel>(name)->text(); }
    QStringList gridTitles() const;
    // The address a song plays from.
    QString song(const QString &pics) const;
    void search(const QString &text);

    PageSite s;
    Mp3Window *window = nullptr;
    ScriptedPlayer *scripted = nullptr;
};

} // namespace site::test
