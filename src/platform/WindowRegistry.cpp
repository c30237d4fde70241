/*
 * Builds windows from factories registered by name and keeps track of the open ones, so that a
 * second request brings the same window forward. show() loads a new window before entering it in
 * m_open, then restores its place and shows it. A closed window deletes itself; its QPointer in
 * m_open turns null, and find() reads such a leftover entry as not open.
 */
#include "platform/WindowRegistry.h"

#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/WindowPlaces.h"

#include <memory>

namespace site {

WindowRegistry::~WindowRegistry()
{
    closeAll();
}

void WindowRegistry::add(const QString &name, Factory factory)
{
    m_factories.insert(name, std::move(factory));
}

QStringList WindowRegistry::names() const
{
    QStringList list = m_factories.keys();
    list.sort();
    return list;
}

std::unique_ptr<SiteWindow> WindowRegistry::build(const QString &name) const
{
    const auto it = m_factories.constFind(name);
    if (it == m_factories.constEnd()) return nullptr;
    std::unique_ptr<SiteWindow> window((*it)());
    window->setObjectName(name);
    return window;
}

SiteWindow *WindowRegistry::find(const QString &name) const
{
    const QPointer<SiteWindow> w = m_open.value(name);
    return w ? w.data() : nullptr;
}

SiteWindow *WindowRegistry::show(const QString &name,
                                 std::function<void(const QString &why)> loadFailure)
{
    if (SiteWindow *open = find(name)) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    std::unique_ptr<SiteWindow> window = build(name);
    if (!window) {
        m_dialogs.message(QStringLiteral("窗口“%1”在这个版本中还没有提供。").arg(name));
        return nullptr;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!loadFailure) {
        // The action's name is taken now, because a failure may be reported long after the handler
        // that asked for the window has returned.
        loadFailure = [&dialogs = m_dialogs, action = currentAction()](const QString &why) {
            if (action.isEmpty())
                dialogs.message(why);
            else
                reportFailure(dialogs, action, why);
        };
    }
    QObject::connect(window.get(), &SiteWindow::loadFailed, window.get(),
                     [this, name, w = window.get(), loadFailure](const QString &why) {
                         // Discarded as a window whose load() threw: not kept, its place not
                         // remembered.
                         if (find(name) == w) m_open.remove(name);
                         // Hiding sends no Close event, so the watcher set by keep() does not save
                         // the place.
                         w->hide();
                         // The window is still emitting the signal, so its deletion waits for the
                         // event loop.
                         w->deleteLater();
                         loadFailure(why);
                     });
    window->load(); // throws: the unique_ptr discards the window
    // From here WA_DeleteOnClose or closeAll() ends the window's life.
    SiteWindow *w = window.release();
    m_open.insert(name, w);
    if (m_places) {
        m_places->restore(name, w);
        m_places->keep(name, w);
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void WindowRegistry::closeAll()
{
    for (auto it = m_open.cbegin(); it != m_open.cend(); ++it) {
        if (!it.value()) continue;
        // Deleting a widget sends no Close event, so the place has to be saved here first.
        if (m_places && it.value()->isVisible()) m_places->save(it.key(), it.value());
        delete it.value().data();
    }
    m_open.clear();
}

} // namespace site
