#include "platform/WindowPlaces.h"

#include "platform/StateStore.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace site {

namespace {

// A title bar this wide must lie on the screen for the old place to be usable.
constexpr qint64 kVisibleTitle = 80;
constexpr qint64 kTitleHeight = 30;

QString key(const QString &name, const char *what)
{
    return QStringLiteral("windows/") + name + QLatin1Char('/') + QLatin1String(what);
}

// A stored place as it stands in the file, in 64 bits so that no sum of its parts overflows.
struct StoredPlace
{
    qint64 x = 0, y = 0, width = 0, height = 0;
};

// "x,y,width,height" of whole numbers that fit an int; nullopt when the text is no such thing.
std::optional<StoredPlace> parsePlace(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) return std::nullopt;
    qint64 v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
    }
    return StoredPlace{v[0], v[1], v[2], v[3]};
}

// The place as a rectangle when the screen can show it: its size fits the screen's free area or
// the form's own size, and its title bar lies on the screen. Anything else (a size of 100000
// pixels, a corner at INT_MIN) is no usable place; no rectangle is made before the numbers are
// known to fit.
std::optional<QRect> usablePlace(const StoredPlace &p, const QRect &available, const QSize &form)
{
    if (p.width <= 0 || p.height <= 0) return std::nullopt;
    if (p.width > std::max(available.width(), form.width()) ||
        p.height > std::max(available.height(), form.height()))
        return std::nullopt;
    const qint64 left = std::max<qint64>(p.x, available.left());
    const qint64 right =
        std::min<qint64>(p.x + p.width, qint64(available.left()) + available.width());
    const qint64 top = std::max<qint64>(p.y, available.top());
    const qint64 bottom =
        std::min<qint64>(p.y + kTitleHeight, qint64(available.top()) + available.height());
    if (right - left < std::min(kVisibleTitle, p.width) || bottom <= top) return std::nullopt;
    return QRect(int(p.x), int(p.y), int(p.width), int(p.height));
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
    QScreen *screen = screenNamed(m_store.value(key(name, "screen")).toString());
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // The form opens it maximised, and so it stays: only the screen is remembered.
        if (screen && screen != window->screen()) {
            window->move(screen->availableGeometry().topLeft());
            if (QWindow *handle = window->windowHandle()) handle->setScreen(screen);
        }
        return;
    }
    if (m_store.flag(key(name, "maximised"), false)) return;
    const QString text = m_store.value(key(name, "rect")).toString();
    if (text.isEmpty()) return;
    const std::optional<StoredPlace> stored = parsePlace(text);
    if (!stored) {
        // Not a place at all: the file is not one this client wrote.
        m_store.setAside();
        return;
    }
    if (!screen) return;
    const std::optional<QRect> rect =
        usablePlace(*stored, screen->availableGeometry(), window->size());
    if (!rect) return;
    window->resize(rect->size());
    window->move(rect->topLeft());
}

void WindowPlaces::save(const QString &name, const QWidget *window)
{
    const bool maximised = window->isMaximized() || window->isFullScreen();
    m_store.setValue(key(name, "maximised"), maximised);
    const QScreen *screen = window->screen();
    m_store.setValue(key(name, "screen"), screen ? screen->name() : QString());
    if (maximised) {
        m_store.remove(key(name, "rect"));
        return;
    }
    const QPoint at = window->pos();
    const QSize size = window->size();
    m_store.setValue(
        key(name, "rect"),
        QStringLiteral("%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(size.width()).arg(size.height()));
}

void WindowPlaces::keep(const QString &name, QWidget *window)
{
    new CloseWatcher(*this, name, window);
}

} // namespace site
