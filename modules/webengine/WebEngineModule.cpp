// The browser control on Qt WebEngine, built as a module that the client loads with its first
// page. Nothing else in the client links Qt WebEngine.
#include "platform/BrowserControl.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <utility>
#include <vector>

namespace site {

namespace {

// A page that keeps quiet when asked to and sends new-window requests to the control.
// A page that raises box after box (an alert in a loop) would hold the window behind endless
// modal boxes: after a few boxes from one page the rest are dropped, as browsers offer. Another
// page starts with a clean count; reloading the same page does not.
class SitePage : public QWebEnginePage
{
public:
    static constexpr int kBoxesPerPage = 3;

    explicit SitePage(QObject *parent) : QWebEnginePage(parent)
    {
        connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl &shown) {
            const QUrl page = shown.adjusted(QUrl::RemoveFragment);
            if (page != m_countedPage) {
                m_countedPage = page;
                m_boxes = 0;
            }
        });
    }
    bool silent = false;

protected:
    void javaScriptAlert(const QUrl &origin, const QString &msg) override
    {
        if (allowBox()) QWebEnginePage::javaScriptAlert(origin, msg);
    }
    bool javaScriptConfirm(const QUrl &origin, const QString &msg) override
    {
        return allowBox() && QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    bool javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &value,
                          QString *result) override
    {
        return allowBox() && QWebEnginePage::javaScriptPrompt(origin, msg, value, result);
    }

private:
    bool allowBox()
    {
        if (silent || m_boxes >= kBoxesPerPage) return false;
        ++m_boxes;
        return true;
    }

    QUrl m_countedPage;
    int m_boxes = 0;
};

// The box layout, among layout and those nested in it, that holds widget.
QBoxLayout *boxHolding(QLayout *layout, QWidget *widget)
{
    if (!layout) return nullptr;
    if (layout->indexOf(widget) >= 0) return qobject_cast<QBoxLayout *>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        if (QBoxLayout *box = boxHolding(layout->itemAt(i)->layout(), widget)) return box;
    }
    return nullptr;
}

// The first page a view loads brings in a GPU-drawn child, for which Qt 6.4 remakes the whole
// window; a video widget inside (one that has played) does not survive that remaking and the
// next layout pass crashes. Video widgets step out of the window while the view comes in and go
// back to their places afterwards.
class VideoStepOut
{
public:
    explicit VideoStepOut(QWidget *window)
    {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->inherits("QVideoWidget") || !w->parentWidget()) continue;
            QBoxLayout *box = boxHolding(w->parentWidget()->layout(), w);
            if (!box) continue;
            const int index = box->indexOf(w);
            m_out.push_back(
                {w, box, index, box->stretch(index), w->isVisibleTo(w->parentWidget())});
        }
        for (const Place &p : m_out)
            p.widget->setParent(nullptr);
    }
    ~VideoStepOut()
    {
        // Back in reverse order, so that each index is the one it was taken from.
        for (auto p = m_out.rbegin(); p != m_out.rend(); ++p) {
            if (!p->widget || !p->box) continue;
            p->box->insertWidget(p->index, p->widget, p->stretch);
            if (p->visible) p->widget->show();
        }
    }
    VideoStepOut(const VideoStepOut &) = delete;
    VideoStepOut &operator=(const VideoStepOut &) = delete;

private:
    struct Place
    {
        QPointer<QWidget> widget;
        QPointer<QBoxLayout> box;
        int index;
        int stretch;
        bool visible;
    };
    std::vector<Place> m_out;
};

const QLatin1String kBlank("about:blank");

// The page made ahead for the next control, if any, and whether its blank page has loaded.
QPointer<SitePage> g_spare;
bool g_spareReady = false;

// The spare page, when it is ready to be taken; it is no longer the spare then.
SitePage *takeSpare()
{
    if (!g_spare || !g_spareReady) return nullptr;
    SitePage *page = g_spare.data();
    g_spare.clear();
    QObject::disconnect(page, &QWebEnginePage::loadFinished, nullptr, nullptr);
    // Its blank page is no step back.
    page->history()->clear();
    return page;
}

class WebEngineControl : public BrowserControl
{
public:
    // spare: a page made ahead, whose renderer is already running, or null.
    WebEngineControl(QWidget *parent, SitePage *spare) : m_view(new QWebEngineView(parent))
    {
        m_view->setObjectName(QStringLiteral("WebBrowser1"));
        // The page is the view's child, so it goes before the profile it uses.
        m_page = spare ? spare : new SitePage(m_view);
        m_page->setParent(m_view);
        m_blankFirst = spare != nullptr;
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
        if (m_loadedOnce) {
            m_view->load(m_requested);
            return;
        }
        m_loadedOnce = true;
        const VideoStepOut stepOut(m_view->window());
        m_view->load(m_requested);
    }
    // Until the page commits the view has no address: the one asked for stands in.
    QString url() const override
    {
        const QUrl shown = m_view->url();
        // A page made ahead shows its blank page until then.
        const bool none = shown.isEmpty() || (m_blankFirst && shown == QUrl(kBlank));
        return (none ? m_requested : shown).toString();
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
    bool m_loadedOnce = false;
    bool m_blankFirst = false;
    NewWindowHandler m_handler;
};

} // namespace

class WebEngineModule : public QObject, public BrowserEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SITE_BROWSER_ENGINE_IID)
    Q_INTERFACES(site::BrowserEngine)
public:
    std::unique_ptr<BrowserControl> createControl(QWidget *parent) override
    {
        auto control = std::make_unique<WebEngineControl>(parent, takeSpare());
        // Once this page has loaded and the client is idle, a page for the next window is made
        // ahead: starting its renderer is most of what opening another page window waits for.
        QObject::connect(
            static_cast<QWebEngineView *>(control->widget()), &QWebEngineView::loadFinished, this,
            [this] { QTimer::singleShot(0, this, [this] { makeSpare(); }); },
            Qt::SingleShotConnection);
        return control;
    }

    bool hasSparePage() const override { return g_spare && g_spareReady; }

private:
    static void makeSpare()
    {
        if (g_spare) return;
        static bool dropAtExit = false;
        if (!std::exchange(dropAtExit, true)) {
            // Before the engine is shut down (its own clean-up was registered earlier, so runs
            // later): a page must not outlive its profile.
            qAddPostRoutine([] { delete g_spare.data(); });
        }
        g_spare = new SitePage(nullptr);
        g_spareReady = false;
        QObject::connect(g_spare, &QWebEnginePage::loadFinished, g_spare, [] {
            // Some text in the site's script and the default faces, so that the renderer has
            // its fonts loaded before the page it is taken for.
            g_spare->runJavaScript(QStringLiteral(
                "document.body.textContent = '上传 Upload 视频'; document.body.offsetHeight;"));
            g_spareReady = true;
        });
        g_spare->load(QUrl(kBlank));
    }
};

} // namespace site

#include "WebEngineModule.moc"
