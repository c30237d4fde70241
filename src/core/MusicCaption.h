#pragma once

#include <QObject>
#include <QString>

namespace site {

// The caption of the TV player window `music`. The server-data and video windows keep their
// play mode in it, so it lives here and outlives the window: the TV player shows it as its title.
// Beside the text it keeps what was written: the music-mode caption, or any other caption (a
// played address, a list's caption, a category's name). Music mode needs both, so a caption
// that carries the banner inside a name or an address never turns music mode on.
class MusicCaption : public QObject
{
    Q_OBJECT
public:
    QString text() const { return m_text; }
    // A caption that is not the music-mode caption, whatever its text holds.
    void set(const QString &text) { write(text, false); }
    // The music-mode caption: the banner itself.
    void setMusicMode(const QString &banner) { write(banner, true); }
    // Music mode: the music-mode caption was written last and the caption holds the banner
    // (exact, case-sensitive).
    bool isMusicMode(const QString &banner) const { return m_music && m_text.contains(banner); }

signals:
    void changed(const QString &text);

private:
    void write(const QString &text, bool music)
    {
        m_text = text;
        m_music = music;
        emit changed(m_text);
    }

    QString m_text;
    bool m_music = false;
};

} // namespace site
