#include "BrowserView.h"

#include "platform/Failure.h"

#include <QLoggingCategory>
#include <QPointer>

#include <exdispid.h>
#include <ocidl.h>

namespace site {

namespace {

// The control's events, for finding out what a system's control does: QT_LOGGING_RULES.
Q_LOGGING_CATEGORY(lcBrowser, "site.webbrowser", QtWarningMsg)

QString fromBstr(BSTR s)
{
    return s ? QString::fromWCharArray(s, int(SysStringLen(s))) : QString();
}

// The page as scheme://host:port, as a box names who asks.
QString originOf(const QUrl &url)
{
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return url.scheme() + QLatin1String("://") + url.host() + QLatin1Char(':') +
           QString::number(port);
}

// An event's argument counted from its last one (they come last first).
VARIANT *lastArgument(DISPPARAMS *params, UINT fromLast)
{
    return params && fromLast < params->cArgs ? &params->rgvarg[fromLast] : nullptr;
}

// An event's argument counted from its first one.
VARIANT *argument(DISPPARAMS *params, UINT index)
{
    return params && index < params->cArgs ? &params->rgvarg[params->cArgs - 1 - index] : nullptr;
}

QString text(VARIANT *v)
{
    if (!v) return {};
    if (V_VT(v) == VT_BSTR) return fromBstr(V_BSTR(v));
    if (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v) && V_VT(V_VARIANTREF(v)) == VT_BSTR)
        return fromBstr(V_BSTR(V_VARIANTREF(v)));
    return {};
}

IDispatch *dispatchOf(VARIANT *v)
{
    if (!v) return nullptr;
    if (V_VT(v) == VT_DISPATCH) return V_DISPATCH(v);
    if (V_VT(v) == (VT_BYREF | VT_DISPATCH) && V_DISPATCHREF(v)) return *V_DISPATCHREF(v);
    return nullptr;
}

// The same COM object: compared by their IUnknown, as COM asks.
bool sameObject(IUnknown *a, IUnknown *b)
{
    if (!a || !b) return false;
    Com<IUnknown> first, second;
    if (FAILED(a->QueryInterface(IID_IUnknown, first.putVoid())) ||
        FAILED(b->QueryInterface(IID_IUnknown, second.putVoid())))
        return false;
    return first.get() == second.get();
}

} // namespace

HRESULT BrowserView::makeWebBrowser(IOleObject **control)
{
    return CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                            reinterpret_cast<void **>(control));
}

BrowserView::BrowserView(QWidget *parent, const ControlMaker &make) : ControlHost(parent, make)
{
    setObjectName(QStringLiteral("WebBrowser1"));
    if (!control()) return;
    const HRESULT hr = control()->QueryInterface(IID_IWebBrowser2, m_web.putVoid());
    if (FAILED(hr) || !m_web) {
        m_web.reset();
        setFailure(describe(FAILED(hr) ? hr : E_NOINTERFACE));
        return;
    }
    Com<IConnectionPointContainer> points;
    if (SUCCEEDED(control()->QueryInterface(IID_IConnectionPointContainer, points.putVoid())) &&
        SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, m_events.put()))) {
        const HRESULT advised = m_events->Advise(eventSink(), &m_cookie);
        qCDebug(lcBrowser) << "Advise" << Qt::hex << ulong(advised);
        if (FAILED(advised)) m_events.reset();
    }
}

BrowserView::~BrowserView()
{
    if (m_events) {
        m_events->Unadvise(m_cookie);
        m_events.reset();
    }
    m_web.reset();
    release();
}

void BrowserView::navigate(const QUrl &url)
{
    m_gate->windowNavigates();
    load(url);
}

void BrowserView::load(const QUrl &url)
{
    m_requested = url;
    m_loading = true;
    if (!m_web) return;
    const QString encoded = url.toString(QUrl::FullyEncoded);
    BSTR address = SysAllocString(reinterpret_cast<const OLECHAR *>(encoded.utf16()));
    VARIANT none;
    VariantInit(&none);
    // The control tells of its start (BeforeNavigate2) from inside the call: the window's.
    m_windowLoads = true;
    const HRESULT hr = m_web->Navigate(address, &none, &none, &none, &none);
    m_windowLoads = false;
    SysFreeString(address);
    qCDebug(lcBrowser) << "Navigate" << encoded << Qt::hex << ulong(hr);
    if (FAILED(hr)) {
        m_loading = false;
        throw Failure(QStringLiteral("网页 %1 无法打开：%2").arg(url.toString(), describe(hr)));
    }
}

QString BrowserView::url() const
{
    QString shown;
    if (m_web) {
        BSTR location = nullptr;
        if (SUCCEEDED(m_web->get_LocationURL(&location))) shown = fromBstr(location);
        SysFreeString(location);
    }
    if (m_loading || shown.isEmpty() || shown == QLatin1String("about:blank"))
        return m_requested.toString();
    return shown;
}

void BrowserView::setSilent(bool silent)
{
    m_silent = silent;
    if (m_web) m_web->put_Silent(silent ? VARIANT_TRUE : VARIANT_FALSE);
}

bool BrowserView::isSilent() const
{
    VARIANT_BOOL silent = VARIANT_FALSE;
    // What the control itself holds: without a control nothing is silent.
    return m_web && SUCCEEDED(m_web->get_Silent(&silent)) && silent != VARIANT_FALSE;
}

void BrowserView::setNewWindowHandler(BrowserControl::NewWindowHandler handler)
{
    m_handler = std::move(handler);
}

void BrowserView::setScriptBoxHandler(ScriptBoxHandler handler)
{
    m_boxHandler = std::move(handler);
}

HRESULT BrowserView::showMessage(const wchar_t *text, DWORD type, LRESULT *result)
{
    // A script's alert comes as an OK box and its confirm as an OK/Cancel box; the control's
    // other questions (yes/no and the like) stay its own.
    const DWORD buttons = type & MB_TYPEMASK;
    if (buttons != MB_OK && buttons != MB_OKCANCEL) return S_FALSE;
    ScriptBox box;
    box.kind = buttons == MB_OK ? ScriptBox::Kind::Alert : ScriptBox::Kind::Confirm;
    box.text = QString::fromWCharArray(text);
    // Frames' boxes too are the page's.
    box.origin = originOf(QUrl(url()));
    // The handler's box is modal: this view may go meanwhile, and nothing of it is touched after.
    const std::shared_ptr<ScriptBoxGate> gate = m_gate;
    const ScriptBoxHandler handler = m_silent ? ScriptBoxHandler() : m_boxHandler;
    const ScriptBoxAnswer answer = gate->ask(box, handler);
    // Answered here even when dropped: the control shows no box of its own then.
    if (result) *result = box.kind == ScriptBox::Kind::Alert || answer.accepted ? IDOK : IDCANCEL;
    return S_OK;
}

void BrowserView::controlEvent(DISPID id, DISPPARAMS *params)
{
    auto arg = [params](UINT fromLast) { return lastArgument(params, fromLast); };
    switch (id) {
    case DISPID_BEFORENAVIGATE2:
        beforeNavigate(params);
        break;
    case DISPID_NAVIGATECOMPLETE2:
        qCDebug(lcBrowser) << "NavigateComplete2" << text(arg(0));
        m_loading = false;
        break;
    case DISPID_DOCUMENTCOMPLETE:
        qCDebug(lcBrowser) << "DocumentComplete" << text(arg(0));
        m_loading = false;
        break;
    case DISPID_NAVIGATEERROR:
        // The control shows a page that cannot be reached itself.
        qCDebug(lcBrowser) << "NavigateError";
        m_loading = false;
        break;
    case DISPID_NEWWINDOW2:
        qCDebug(lcBrowser) << "NewWindow2";
        break;
    case DISPID_NEWWINDOW3:
        newWindow(params);
        break;
    default:
        break;
    }
}

void BrowserView::beforeNavigate(DISPPARAMS *params)
{
    // (pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
    const bool topLevel = sameObject(dispatchOf(argument(params, 0)), m_web.get());
    qCDebug(lcBrowser) << "BeforeNavigate2" << text(argument(params, 1)) << "top level" << topLevel;
    if (m_windowLoads) return;
    // The control does not say whether a link, a form or a script navigates (its flags say
    // only whether another window aims at it); the page's own navigation right after the
    // user's click or key is taken as the user's. A frame's navigation leaves the page as it
    // is: its boxes stay stopped.
    m_gate->pageNavigates(topLevel);
}

void BrowserView::newWindow(DISPPARAMS *params)
{
    // (ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl)
    const QString url = text(argument(params, 4));
    qCDebug(lcBrowser) << "NewWindow3" << url;
    VARIANT *cancel = argument(params, 1);
    // The client never opens a browser window of its own, processed or not.
    if (cancel && V_VT(cancel) == (VT_BYREF | VT_BOOL) && V_BOOLREF(cancel))
        *V_BOOLREF(cancel) = VARIANT_TRUE;
    NewWindowRequest request{url, false};
    if (m_handler) {
        // What the window loads for it is the page's doing, not the user's.
        const std::shared_ptr<ScriptBoxGate> gate = m_gate;
        const ScriptBoxGate::PageRequest pageRequest(*gate);
        m_handler(request);
    }
    if (request.processed || url.isEmpty()) return;
    // Not from inside the control's own event: it is still dispatching.
    QPointer<BrowserView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, url] {
            if (!self) return;
            // No caller to tell here: the control shows the page it could not open.
            try {
                self->load(QUrl(url));
            } catch (const Failure &failure) {
                qCWarning(lcBrowser) << failure.message();
            }
        },
        Qt::QueuedConnection);
}

} // namespace site
