// The browser control on Qt WebEngine, built as a module that the client loads with its first
// page. Nothing else in the client links Qt WebEngine.
#include "platform/BrowserControl.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace site {

namespace {

// Chromium refuses to run as root inside its sandbox, and without a display it has no GPU. Read
// when the engine starts, which is after the module is loaded.
void setEngineFlags()
{
#ifdef Q_OS_UNIX
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if ((headless || geteuid() == 0) && !flags.contains("--disable-gpu")) {
        flags += flags.isEmpty() ? "--disable-gpu" : " --disable-gpu";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
#endif
}

// The page as scheme://host:port, as a box names who asks.
QString originOf(const QUrl &url)
{
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return url.scheme() + QLatin1String("://") + url.host() + QLatin1Char(':') +
           QString::number(port);
}

// A page that keeps quiet when asked to, hands its script boxes through the gate to the window,
// and its file boxes to the window too.
class SitePage : public QWebEnginePage
{
public:
    explicit SitePage(QObject *parent) : QWebEnginePage(parent) {}

    bool silent = false;
    // Shared, so that a box still open when the page goes does not write into a page gone.
    std::shared_ptr<ScriptBoxGate> gate = std::make_shared<ScriptBoxGate>();
    ScriptBoxHandler boxHandler;
    BrowserControl::FileChoiceHandler fileHandler;
    BrowserControl::DownloadHandler downloadHandler;

protected:
    void javaScriptAlert(const QUrl &origin, const QString &msg) override
    {
        askBox(ScriptBox::Kind::Alert, origin, msg, {});
    }
    bool javaScriptConfirm(const QUrl &origin, const QString &msg) override
    {
        return askBox(ScriptBox::Kind::Confirm, origin, msg, {}).accepted;
    }
    bool javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &value,
                          QString *result) override
    {
        const ScriptBoxAnswer answer = askBox(ScriptBox::Kind::Prompt, origin, msg, value);
        if (answer.accepted && result) *result = answer.value;
        return answer.accepted;
    }
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // The window's own loads are counted by the control.
        if (type != NavigationTypeTyped) {
            gate->pageNavigates(type == NavigationTypeLinkClicked ||
                                type == NavigationTypeFormSubmitted ||
                                type == NavigationTypeBackForward);
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override
    {
        (void)oldFiles;
        if (!fileHandler) return {};
        FileChoice choice;
        choice.mode =
            mode == FileSelectOpenMultiple ? FileChoice::Mode::Several : FileChoice::Mode::One;
        choice.accepted = acceptedMimeTypes;
        // The handler's box is modal: the page may go meanwhile.
        const QPointer<SitePage> alive(this);
        const BrowserControl::FileChoiceHandler handler = fileHandler;
        const QStringList files = handler(choice);
        return alive ? files : QStringList();
    }

private:
    ScriptBoxAnswer askBox(ScriptBox::Kind kind, const QUrl &origin, const QString &text,
                           const QString &value)
    {
        if (silent) return {};
        ScriptBox box;
        box.kind = kind;
        box.text = text;
        box.defaultValue = value;
        box.origin = originOf(origin);
        // The handler's box is modal: the page may go meanwhile.
        const ScriptBoxHandler handler = boxHandler;
        const std::shared_ptr<ScriptBoxGate> keep = gate;
        return keep->ask(box, handler);
    }
};

PageDownload::Fault faultOf(QWebEngineDownloadRequest::DownloadInterruptReason reason)
{
    using R = QWebEngineDownloadRequest;
    switch (reason) {
    case R::FileFailed:
    case R::FileAccessDenied:
    case R::FileNoSpace:
    case R::FileNameTooLong:
    case R::FileTooLarge:
    case R::FileVirusInfected:
    case R::FileTransientError:
    case R::FileBlocked:
    case R::FileSecurityCheckFailed:
    case R::FileTooShort:
    case R::FileHashMismatch:
        return PageDownload::Fault::File;
    case R::ServerBadContent:
    case R::ServerUnauthorized:
    case R::ServerCertProblem:
    case R::ServerForbidden:
        return PageDownload::Fault::Server;
    case R::NoReason:
    case R::UserCanceled:
        return PageDownload::Fault::Other;
    default:
        // The network's faults, and a server that stops before the end of the file.
        return PageDownload::Fault::Network;
    }
}

// A download of the engine: written under a hidden temporary name in the folder chosen and
// renamed when complete. It lives as long as the engine's request keeps it.
class EngineDownload : public PageDownload, public std::enable_shared_from_this<EngineDownload>
{
public:
    explicit EngineDownload(QWebEngineDownloadRequest *request)
        : m_request(request), m_id(request->id()), m_name(request->suggestedFileName()),
          m_address(request->url().toString())
    {
    }

    QString suggestedName() const override { return m_name; }
    QString address() const override { return m_address; }

    void save(const QString &path, ProgressHandler progress) override
    {
        if (!m_request || m_request->state() != QWebEngineDownloadRequest::DownloadRequested)
            return;
        m_path = QFileInfo(path).absoluteFilePath();
        m_progress = std::move(progress);
        const QString folder = QFileInfo(m_path).absolutePath();
        m_temporary = QDir(folder).filePath(
            QStringLiteral(".download-%1.part")
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        m_request->setDownloadDirectory(folder);
        m_request->setDownloadFileName(QFileInfo(m_temporary).fileName());
        std::shared_ptr<EngineDownload> self = shared_from_this();
        QObject::connect(m_request, &QWebEngineDownloadRequest::receivedBytesChanged, m_request,
                         [self] { self->report(); });
        QObject::connect(m_request, &QWebEngineDownloadRequest::isFinishedChanged, m_request,
                         [self] { self->finish(); });
        m_request->accept();
        running()[m_request->id()] = self;
        report();
    }

    // The engine starts an interrupted download again from its first byte as a new request;
    // it ends here instead, as failed, and the user may start it again.
    static bool endRestarted(QWebEngineDownloadRequest *request)
    {
        const std::shared_ptr<EngineDownload> earlier = running().value(request->id()).lock();
        if (!earlier || earlier->m_ended) return false;
        request->cancel();
        Progress p;
        p.state = State::Failed;
        p.fault = Fault::Network;
        earlier->end(p);
        return true;
    }

    void cancel() override
    {
        if (m_request && !m_request->isFinished()) m_request->cancel();
    }

private:
    void report()
    {
        if (!m_request || m_ended || !m_progress) return;
        Progress p;
        p.received = m_request->receivedBytes();
        p.total = m_request->totalBytes();
        m_progress(p);
    }

    void finish()
    {
        if (!m_request || m_ended || !m_request->isFinished()) return;
        Progress p;
        p.received = m_request->receivedBytes();
        p.total = m_request->totalBytes();
        switch (m_request->state()) {
        case QWebEngineDownloadRequest::DownloadCompleted: {
            std::error_code error;
            // Replaces a file at the path in one step.
            std::filesystem::rename(std::filesystem::u8path(m_temporary.toStdString()),
                                    std::filesystem::u8path(m_path.toStdString()), error);
            if (error) {
                p.state = State::Failed;
                p.fault = Fault::File;
                p.detail = QString::fromLocal8Bit(error.message().c_str());
            } else {
                p.state = State::Saved;
            }
            break;
        }
        case QWebEngineDownloadRequest::DownloadCancelled:
            p.state = State::Cancelled;
            break;
        default:
            p.state = State::Failed;
            p.fault = faultOf(m_request->interruptReason());
            p.detail = m_request->interruptReasonString();
            break;
        }
        end(p);
    }

    void end(const Progress &p)
    {
        m_ended = true;
        running().remove(m_id);
        // The engine keeps an interrupted file to resume it: nothing is kept unfinished.
        if (p.state != State::Saved) QFile::remove(m_temporary);
        if (m_progress) m_progress(p);
    }

    // The downloads saving, by the engine's id.
    static QHash<quint32, std::weak_ptr<EngineDownload>> &running()
    {
        static QHash<quint32, std::weak_ptr<EngineDownload>> downloads;
        return downloads;
    }

    QPointer<QWebEngineDownloadRequest> m_request;
    quint32 m_id = 0;
    QString m_name;
    QString m_address;
    QString m_path;
    QString m_temporary;
    ProgressHandler m_progress;
    bool m_ended = false;
};

// Downloads come from the profile: each goes to the handler of the page that started it, and is
// dropped when there is none or the handler does not save it.
void onDownloadRequested(QWebEngineDownloadRequest *request)
{
    if (EngineDownload::endRestarted(request)) return;
    auto *page = dynamic_cast<SitePage *>(request->page());
    const BrowserControl::DownloadHandler handler = page ? page->downloadHandler : nullptr;
    if (handler) handler(std::make_shared<EngineDownload>(request));
    if (request->state() == QWebEngineDownloadRequest::DownloadRequested) request->cancel();
}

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

class WebEngineControl : public BrowserControl, public QObject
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
        // What the view last showed stands once the window has taken the view with it.
        QObject::connect(m_page, &QWebEnginePage::urlChanged, m_view,
                         [this](const QUrl &shown) { m_shown = shown; });
        // The user's clicks and keys go to the view's input child, which comes with the page.
        m_view->installEventFilter(this);
        watchInput();
        m_view->show();
    }
    ~WebEngineControl() override { delete m_view.data(); }

    QWidget *widget() override { return m_view; }
    void navigate(const QString &address) override
    {
        m_requested = QUrl::fromUserInput(address);
        m_shown.clear();
        m_blankFirst = false;
        if (!m_view || !m_page) return;
        m_page->gate->windowNavigates();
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
        // A page made ahead shows its blank page until then.
        const bool none = m_shown.isEmpty() || (m_blankFirst && m_shown == QUrl(kBlank));
        return (none ? m_requested : m_shown).toString();
    }
    void setSilent(bool silent) override
    {
        m_silent = silent;
        if (m_page) m_page->silent = silent;
    }
    bool isSilent() const override { return m_silent; }
    void setScriptBoxHandler(ScriptBoxHandler handler) override
    {
        if (m_page) m_page->boxHandler = std::move(handler);
    }
    void setDownloadHandler(DownloadHandler handler) override
    {
        if (m_page) m_page->downloadHandler = std::move(handler);
    }
    void setFileChoiceHandler(FileChoiceHandler handler) override
    {
        if (m_page) m_page->fileHandler = std::move(handler);
    }
    void setNewWindowHandler(NewWindowHandler handler) override { m_handler = std::move(handler); }
    void setPlace(const QRect &place) override
    {
        if (m_view) m_view->setGeometry(place);
    }
    QRect place() const override { return m_view ? m_view->geometry() : QRect(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
            if (watched == m_view) watchInput();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
            if (watched != m_view && m_page) m_page->gate->userInput();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watchInput()
    {
        QWidget *input = m_view ? m_view->focusProxy() : nullptr;
        if (input && input != m_input) {
            m_input = input;
            input->installEventFilter(this);
        }
    }

    void onNewWindow(QWebEngineNewWindowRequest &request)
    {
        NewWindowRequest r{request.requestedUrl().toString(), false};
        if (m_handler && m_page) {
            // What the window loads for it is the page's doing, not the user's.
            const std::shared_ptr<ScriptBoxGate> keep = m_page->gate;
            const ScriptBoxGate::PageRequest pageRequest(*keep);
            m_handler(r);
        }
        // Unhandled, the request is left alone and no window opens; the page goes here instead.
        if (!r.processed && m_view) m_view->load(request.requestedUrl());
    }

    // Both go with the window, which may delete the view before the control.
    QPointer<QWebEngineView> m_view;
    QPointer<SitePage> m_page;
    QPointer<QWidget> m_input;
    QUrl m_requested;
    QUrl m_shown;
    bool m_silent = false;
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
    WebEngineModule() { setEngineFlags(); }

    std::unique_ptr<BrowserControl> createControl(QWidget *parent) override
    {
        static bool downloadsWatched = false;
        if (!std::exchange(downloadsWatched, true)) {
            QObject::connect(QWebEngineProfile::defaultProfile(),
                             &QWebEngineProfile::downloadRequested, this, &onDownloadRequested);
        }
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
