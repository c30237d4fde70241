// The browser control on Qt WebEngine, built as a module that the client loads with its first
// page. Nothing else in the client links Qt WebEngine.
#include "platform/BrowserControl.h"

#include <QObject>
#include <QPointer>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace site {

namespace {

// A page that keeps quiet when asked to and sends new-window requests to the control.
class SitePage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    bool silent = false;

protected:
    void javaScriptAlert(const QUrl &origin, const QString &msg) override
    {
        if (!silent) QWebEnginePage::javaScriptAlert(origin, msg);
    }
    bool javaScriptConfirm(const QUrl &origin, const QString &msg) override
    {
        return silent ? false : QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    bool javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &value,
                          QString *result) override
    {
        return silent ? false : QWebEnginePage::javaScriptPrompt(origin, msg, value, result);
    }
};

class WebEngineControl : public BrowserControl
{
public:
    explicit WebEngineControl(QWidget *parent) : m_view(new QWebEngineView(parent))
    {
        m_view->setObjectName(QStringLiteral("WebBrowser1"));
        // The page is the view's child, so it goes before the profile it uses.
        m_page = new SitePage(m_view);
        m_view->setPage(m_page);
        QObject::connect(m_page, &QWebEnginePage::newWindowRequested, m_view,
                         [this](QWebEngineNewWindowRequest &request) { onNewWindow(request); });
        m_view->show();
    }
    ~WebEngineControl() override { delete m_view.data(); }

    QWidget *widget() override { return m_view; }
    void navigate(const QString &address) override
    {
        m_requested = QUrl::fromUserInput(address);
        m_view->load(m_requested);
    }
    // Until the page commits the view has no address: the one asked for stands in.
    QString url() const override
    {
        const QUrl shown = m_view->url();
        return (shown.isEmpty() ? m_requested : shown).toString();
    }
    void setSilent(bool silent) override { m_page->silent = silent; }
    bool isSilent() const override { return m_page->silent; }
    void setNewWindowHandler(NewWindowHandler handler) override { m_handler = std::move(handler); }
    void setPlace(const QRect &place) override { m_view->setGeometry(place); }
    QRect place() const override { return m_view->geometry(); }

private:
    void onNewWindow(QWebEngineNewWindowRequest &request)
    {
        NewWindowRequest r{request.requestedUrl().toString(), false};
        if (m_handler) m_handler(r);
        // Unhandled, the request is left alone and no window opens; the page goes here instead.
        if (!r.processed) m_view->load(request.requestedUrl());
    }

    QPointer<QWebEngineView> m_view;
    SitePage *m_page = nullptr;
    QUrl m_requested;
    NewWindowHandler m_handler;
};

} // namespace

class WebEngineModule : public QObject, public BrowserEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SITE_BROWSER_ENGINE_IID)
    Q_INTERFACES(site::BrowserEngine)
public:
    BrowserControl *createControl(QWidget *parent) override { return new WebEngineControl(parent); }
};

} // namespace site

#include "WebEngineModule.moc"
