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
    m_requested = url;
    m_loading = true;
    if (!m_web) return;
    const QString text = url.toString(QUrl::FullyEncoded);
    BSTR address = SysAllocString(reinterpret_cast<const OLECHAR *>(text.utf16()));
    VARIANT none;
    VariantInit(&none);
    const HRESULT hr = m_web->Navigate(address, &none, &none, &none, &none);
    SysFreeString(address);
    qCDebug(lcBrowser) << "Navigate" << text << Qt::hex << ulong(hr);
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

void BrowserView::controlEvent(DISPID id, DISPPARAMS *params)
{
    auto arg = [params](UINT fromLast) -> VARIANT * {
        // Arguments come last first.
        return params && fromLast < params->cArgs ? &params->rgvarg[fromLast] : nullptr;
    };
    auto text = [](VARIANT *v) -> QString {
        if (!v) return {};
        if (V_VT(v) == VT_BSTR) return fromBstr(V_BSTR(v));
        if (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v) &&
            V_VT(V_VARIANTREF(v)) == VT_BSTR)
            return fromBstr(V_BSTR(V_VARIANTREF(v)));
        return {};
    };
    switch (id) {
    case DISPID_BEFORENAVIGATE2:
        // (pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
        qCDebug(lcBrowser) << "BeforeNavigate2" << text(params ? arg(params->cArgs - 2) : nullptr);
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
    case DISPID_NEWWINDOW3: {
        // (ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl)
        const QString url = text(arg(0));
        qCDebug(lcBrowser) << "NewWindow3" << url;
        VARIANT *cancel = arg(3);
        // The client never opens a browser window of its own, processed or not.
        if (cancel && V_VT(cancel) == (VT_BYREF | VT_BOOL) && V_BOOLREF(cancel))
            *V_BOOLREF(cancel) = VARIANT_TRUE;
        NewWindowRequest request{url, false};
        if (m_handler) m_handler(request);
        if (!request.processed && !url.isEmpty()) {
            // Not from inside the control's own event: it is still dispatching.
            QPointer<BrowserView> self(this);
            QMetaObject::invokeMethod(
                this,
                [self, url] {
                    if (!self) return;
                    // No caller to tell here: the control shows the page it could not open.
                    try {
                        self->navigate(QUrl(url));
                    } catch (const Failure &failure) {
                        qCWarning(lcBrowser) << failure.message();
                    }
                },
                Qt::QueuedConnection);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace site
