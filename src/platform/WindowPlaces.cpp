#include "platform/WindowPlaces.h"

#include "platform/StateStore.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace site {

namespace {

// A title bar this wide must lie on the screen for the old place to be usable.
constexpr int kVisibleTitle = 80;
constexpr int kTitleHeight = 30;

QString key(const QString &name, const char *what)
{
    return QStringLiteral("windows/") + name + QLatin1Char('/') + QLatin1String(what);
}

// "x,y,width,height"; anything else gives an invalid rectangle.
QRect parseRect(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) return {};
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok) return {};
    }
    if (v[2] <= 0 || v[3] <= 0) return {};
    return QRect(v[0], v[1], v[2], v[3]);
}

QScreen *screenNamed(const QString &name)
{
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == name) return s;
    return nullptr;
}

class CloseWatcher : public QObject
{
public:
    CloseWatcher(WindowPlaces &places, const QString &name, QWidget *window)
        : QObject(window), m_places(places), m_name(name)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && watched->isWidgetType())
            m_places.save(m_name, static_cast<QWidget *>(watched));
        return false;
    }

private:
    WindowPlaces &m_places;
    QString m_name;
};

} // namespace

void WindowPlaces::restore(const QString &name, QWidget *window) const
{
    if (m_store.flag(key(name, "maximised"), false)) return;
    const QRect rect = parseRect(m_store.value(key(name, "rect")).toString());
    QScreen *screen = screenNamed(m_store.value(key(name, "screen")).toString());
    if (!rect.isValid() || !screen) return;
    const QRect available = screen->availableGeometry();
    const QRect title(rect.topLeft(), QSize(rect.width(), kTitleHeight));
    if (title.intersected(available).width() < std::min(kVisibleTitle, rect.width())) return;
    window->setWindowState(window->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    window->resize(rect.size());
    window->move(rect.topLeft());
}

void WindowPlaces::save(const QString &name, const QWidget *window)
{
    const bool maximised = window->isMaximized() || window->isFullScreen();
    m_store.setValue(key(name, "maximised"), maximised);
    if (maximised) return;
    const QPoint at = window->pos();
    const QSize size = window->size();
    m_store.setValue(
        key(name, "rect"),
        QStringLiteral("%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(size.width()).arg(size.height()));
    const QScreen *screen = window->screen();
    m_store.setValue(key(name, "screen"), screen ? screen->name() : QString());
}

void WindowPlaces::keep(const QString &name, QWidget *window)
{
    new CloseWatcher(*this, name, window);
}

} // namespace site
