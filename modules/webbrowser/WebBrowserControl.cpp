/*
 * Forwards the browser-control interface to a BrowserView. The parent widget may delete that view
 * first, so calls check m_view, and url() and isSilent() then fall back on the last values
 * requested.
 */
#include "WebBrowserControl.h"

#include "DocumentMode.h"
#include "platform/Failure.h"

namespace site {

WebBrowserControl::WebBrowserControl(QWidget *parent, const ControlHost::ControlMaker &make)
{
    // Read by the control when it is first made in a process: set before.
    ensureDocumentMode();
    // Owned here until the check passes: a throwing constructor runs no destructor, and the failed
    // view would stay behind as a child of parent.
    auto view = std::make_unique<BrowserView>(parent, make);
    if (!view->failure().isEmpty())
        throw Failure(QStringLiteral("网页控件（WebBrowser）无法创建：") + view->failure());
    m_view = view.release();
    m_view->show();
}

WebBrowserControl::~WebBrowserControl()
{
    // Null if the parent has already deleted the view, which makes this a no-op.
    delete m_view.data();
}

void WebBrowserControl::navigate(const QString &address)
{
    // Stored before the view is asked, so url() can still answer without one.
    m_requested = QUrl::fromUserInput(address);
    if (m_view) m_view->navigate(m_requested);
}

QString WebBrowserControl::url() const
{
    return m_view ? m_view->url() : m_requested.toString();
}

void WebBrowserControl::setSilent(bool silent)
{
    m_silent = silent;
    if (m_view) m_view->setSilent(silent);
}

bool WebBrowserControl::isSilent() const
{
    return m_view ? m_view->isSilent() : m_silent;
}

void WebBrowserControl::setScriptBoxHandler(ScriptBoxHandler handler)
{
    if (m_view) m_view->setScriptBoxHandler(std::move(handler));
}

void WebBrowserControl::setNewWindowHandler(NewWindowHandler handler)
{
    if (m_view) m_view->setNewWindowHandler(std::move(handler));
}

void WebBrowserControl::setPlace(const QRect &place)
{
    if (m_view) m_view->setGeometry(place);
}

QRect WebBrowserControl::place() const
{
    return m_view ? m_view->geometry() : QRect();
}

} // namespace site
