#pragma once

#include <QObject>
#include <QString>

namespace site {

// The caption of the TV player window `music`. The server-data and video windows keep their
// play mode in it, so it lives here and outlives the window: the TV player shows it as its title.
class MusicCaption : public QObject
{
    Q_OBJECT
public:
    QString text() const { return m_text; }
    void set(const QString &text)
    {
        m_text = text;
        emit changed(m_text);
    }
    // Music mode: the caption holds the music-mode banner (exact, case-sensitive).
    bool contains(const QString &banner) const { return m_text.contains(banner); }

signals:
    void changed(const QString &text);

private:
    QString m_text;
};

} // namespace site
