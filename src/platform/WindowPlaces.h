#pragma once

#include <QString>

class QWidget;

namespace site {

class StateStore;

// Where and how large each top-level window was when it was last closed.
class WindowPlaces
{
public:
    explicit WindowPlaces(StateStore &store) : m_store(store) {}

    // Moves and sizes the window as it was last closed, when the screen it was on still exists,
    // can hold its size and shows its title bar; otherwise the window keeps the place its form
    // gave it. A window its form opens maximised stays maximised and only goes back to its
    // screen. A place that cannot be read sets the store aside.
    void restore(const QString &name, QWidget *window) const;
    void save(const QString &name, const QWidget *window);
    // Saves the window's place whenever it is closed.
    void keep(const QString &name, QWidget *window);

private:
    StateStore &m_store;
};

} // namespace site
