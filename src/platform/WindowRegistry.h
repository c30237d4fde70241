#pragma once

#include "platform/SiteWindow.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace site {

class Dialogs;
class WindowPlaces;

// Shows windows by name, always modeless. An open window comes to the front; a closed one is
// built afresh and its Load runs again.
class WindowRegistry
{
public:
    using Factory = std::function<SiteWindow *()>;

    explicit WindowRegistry(Dialogs &dialogs) : m_dialogs(dialogs) {}
    ~WindowRegistry();

    void add(const QString &name, Factory factory);
    // Windows open where they were last closed and remember where that was.
    void setPlaces(WindowPlaces *places) { m_places = places; }
    bool has(const QString &name) const { return m_factories.contains(name); }
    // Every name this build can show, sorted (the accessibility walk and the screenshots).
    QStringList names() const;
    // Builds the window without running its Load and without showing it.
    std::unique_ptr<SiteWindow> build(const QString &name) const;

    // Shows the window. A failure in its Load is thrown and the half-built window discarded.
    // A name this build does not have yet gives a clear message and returns nullptr. When Load
    // fails after the window is shown, the window is discarded and loadFailure gets why; by
    // default that is said as the failure of the handler that showed the window.
    SiteWindow *show(const QString &name,
                     std::function<void(const QString &why)> loadFailure = nullptr);
    // The open window of that name, or nullptr.
    SiteWindow *find(const QString &name) const;
    // Closes and deletes every open window (tests, shutdown).
    void closeAll();

private:
    Dialogs &m_dialogs;
    WindowPlaces *m_places = nullptr;
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<SiteWindow>> m_open;
};

} // namespace site
