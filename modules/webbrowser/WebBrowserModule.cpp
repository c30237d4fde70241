// The browser control on Windows: the system's WebBrowser control (IWebBrowser2), hosted through
// COM in a child widget, built as a module that the client loads with its first page.
#include "WebBrowserControl.h"

#include <QObject>

namespace site {

class WebBrowserModule : public QObject, public BrowserEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SITE_BROWSER_ENGINE_IID)
    Q_INTERFACES(site::BrowserEngine)
public:
    std::unique_ptr<BrowserControl> createControl(QWidget *parent) override
    {
        return std::make_unique<WebBrowserControl>(parent);
    }
};

} // namespace site

#include "WebBrowserModule.moc"
