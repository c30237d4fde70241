// The browser control on Windows: the system's WebBrowser control (IWebBrowser2), hosted through
// COM in a child widget, built as a module that the client loads with its first page.
#include "platform/BrowserControl.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QResizeEvent>
#include <QUrl>
#include <QWidget>
#include <utility>

#include <windows.h>

#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <ole2.h>
#include <oleidl.h>

namespace site {

namespace {

// The control's events, for finding out what a system's control does: QT_LOGGING_RULES.
Q_LOGGING_CATEGORY(lcBrowser, "site.webbrowser", QtWarningMsg)

// A COM pointer that releases what it holds.
template <class T> class Com
{
public:
    Com() = default;
    ~Com() { reset(); }
    Com(const Com &) = delete;
    Com &operator=(const Com &) = delete;
    T *operator->() const { return m_p; }
    T *get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T **put()
    {
        reset();
        return &m_p;
    }
    void **putVoid() { return reinterpret_cast<void **>(put()); }
    void reset()
    {
        if (m_p) std::exchange(m_p, nullptr)->Release();
    }

private:
    T *m_p = nullptr;
};

QString fromBstr(BSTR s)
{
    return s ? QString::fromWCharArray(s, int(SysStringLen(s))) : QString();
}

class BrowserView;

// The control's container: the client site and in-place site the control talks to, a minimal
// in-place frame, and the sink of its DWebBrowserEvents2. Reference counted by COM; the view
// holds one reference and cuts the link back to itself before it goes.
class ControlSite final : public IOleClientSite,
                          public IOleInPlaceSite,
                          public IOleInPlaceFrame,
                          public IDispatch
{
public:
    ControlSite(BrowserView *view, HWND window) : m_view(view), m_window(window) {}
    void detach() { m_view = nullptr; }
    void setWindow(HWND window) { m_window = window; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void **out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *out = static_cast<IOleClientSite *>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
            *out = static_cast<IOleInPlaceSite *>(this);
        else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame)
            *out = static_cast<IOleInPlaceFrame *>(this);
        else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2)
            *out = static_cast<IDispatch *>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker **moniker) override
    {
        if (moniker) *moniker = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer **container) override
    {
        if (container) *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (of the in-place site and of the frame alike)
    STDMETHODIMP GetWindow(HWND *window) override
    {
        if (!window) return E_POINTER;
        *window = m_window;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame **frame, IOleInPlaceUIWindow **doc, LPRECT pos,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow and IOleInPlaceFrame: no menus, tool bars or status line to share.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject *, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDispatch: the control's events
    STDMETHODIMP GetTypeInfoCount(UINT *count) override
    {
        if (count) *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo **info) override
    {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS *params, VARIANT *, EXCEPINFO *,
                        UINT *) override;

private:
    ~ControlSite() = default;

    ULONG m_refs = 1;
    BrowserView *m_view;
    HWND m_window;
};

// The view: a native child widget that holds the WebBrowser control. Everything COM lives here,
// so that the view can go first (with its window) and still leave nothing behind.
class BrowserView : public QWidget
{
public:
    explicit BrowserView(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("WebBrowser1"));
        // Offscreen (tests, the screenshot tool) a widget has no window handle of its own: the
        // control lives in a hidden window of its own then.
        m_nativeHost = QGuiApplication::platformName() == QLatin1String("windows");
        if (m_nativeHost) {
            // The window's own handle first: where the system cannot make it (Wine without a
            // display), Qt asked for a native child tries again and again until the stack is gone.
            QWidget *top = window();
            if (top != this) top->winId();
            m_nativeHost = top == this || top->internalWinId() != 0;
        }
        if (m_nativeHost) setAttribute(Qt::WA_NativeWindow);
        create();
    }
    ~BrowserView() override { release(); }

    bool ready() const { return bool(m_web); }

    void navigate(const QUrl &url)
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
    }
    QString url() const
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
    void setSilent(bool silent)
    {
        if (m_web) m_web->put_Silent(silent ? VARIANT_TRUE : VARIANT_FALSE);
    }
    bool isSilent() const
    {
        VARIANT_BOOL silent = VARIANT_FALSE;
        // What the control itself holds: without a control nothing is silent.
        return m_web && SUCCEEDED(m_web->get_Silent(&silent)) && silent != VARIANT_FALSE;
    }
    void setNewWindowHandler(BrowserControl::NewWindowHandler handler)
    {
        m_handler = std::move(handler);
    }

    // Called by the site while the control is in place.
    HWND hostWindow() const { return m_host; }
    RECT clientRect() const
    {
        const qreal ratio = devicePixelRatioF();
        return RECT{0, 0, LONG(width() * ratio), LONG(height() * ratio)};
    }

    void onEvent(DISPID id, DISPPARAMS *params)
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
            qCDebug(lcBrowser) << "BeforeNavigate2"
                               << text(params ? arg(params->cArgs - 2) : nullptr);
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
                        if (self) self->navigate(QUrl(url));
                    },
                    Qt::QueuedConnection);
            }
            break;
        }
        default:
            break;
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    void create()
    {
        const HRESULT init = OleInitialize(nullptr);
        m_oleInitialised = SUCCEEDED(init);
        if (m_nativeHost) {
            m_host = reinterpret_cast<HWND>(winId());
        } else {
            m_host = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0,
                                     qMax(1, width()), qMax(1, height()), nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
            m_ownHost = m_host != nullptr;
            // Under Wine without a display no window can be made.
            if (!m_host) qCWarning(lcBrowser) << "no window for the control:" << GetLastError();
        }
        m_site = new ControlSite(this, m_host);
        HRESULT hr = CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IOleObject, m_ole.putVoid());
        qCDebug(lcBrowser) << "CoCreateInstance" << Qt::hex << ulong(hr);
        if (FAILED(hr)) {
            qCWarning(lcBrowser) << "the WebBrowser control cannot be created:" << Qt::hex
                                 << ulong(hr);
            return;
        }
        m_ole->SetClientSite(static_cast<IOleClientSite *>(m_site));
        OleSetContainedObject(m_ole.get(), TRUE);
        RECT rect = clientRect();
        hr = m_ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite *>(m_site),
                           0, m_host, &rect);
        qCDebug(lcBrowser) << "DoVerb" << Qt::hex << ulong(hr);
        m_ole->QueryInterface(IID_IOleInPlaceObject, m_inPlace.putVoid());
        if (FAILED(m_ole->QueryInterface(IID_IWebBrowser2, m_web.putVoid()))) return;

        Com<IConnectionPointContainer> points;
        if (SUCCEEDED(m_ole->QueryInterface(IID_IConnectionPointContainer, points.putVoid())) &&
            SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, m_events.put()))) {
            hr = m_events->Advise(static_cast<IDispatch *>(m_site), &m_cookie);
            qCDebug(lcBrowser) << "Advise" << Qt::hex << ulong(hr);
            if (FAILED(hr)) m_events.reset();
        }
        place();
    }

    void place()
    {
        const RECT rect = clientRect();
        if (m_ownHost)
            SetWindowPos(m_host, nullptr, 0, 0, qMax(1, int(rect.right)), qMax(1, int(rect.bottom)),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        if (m_inPlace) m_inPlace->SetObjectRects(&rect, &rect);
    }

    void release()
    {
        if (m_events) {
            m_events->Unadvise(m_cookie);
            m_events.reset();
        }
        m_web.reset();
        if (m_inPlace) {
            m_inPlace->InPlaceDeactivate();
            m_inPlace.reset();
        }
        if (m_ole) {
            m_ole->Close(OLECLOSE_NOSAVE);
            m_ole->SetClientSite(nullptr);
            m_ole.reset();
        }
        if (m_site) {
            m_site->detach();
            std::exchange(m_site, nullptr)->Release();
        }
        if (m_ownHost) DestroyWindow(std::exchange(m_host, nullptr));
        if (m_oleInitialised) {
            OleUninitialize();
            m_oleInitialised = false;
        }
    }

    bool m_nativeHost = false;
    bool m_ownHost = false;
    bool m_oleInitialised = false;
    HWND m_host = nullptr;
    ControlSite *m_site = nullptr;
    Com<IOleObject> m_ole;
    Com<IOleInPlaceObject> m_inPlace;
    Com<IWebBrowser2> m_web;
    Com<IConnectionPoint> m_events;
    DWORD m_cookie = 0;
    QUrl m_requested;
    bool m_loading = false;
    BrowserControl::NewWindowHandler m_handler;
};

STDMETHODIMP ControlSite::GetWindowContext(IOleInPlaceFrame **frame, IOleInPlaceUIWindow **doc,
                                           LPRECT pos, LPRECT clip, LPOLEINPLACEFRAMEINFO info)
{
    if (!frame || !doc || !pos || !clip || !info) return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame *>(this);
    AddRef();
    *doc = nullptr;
    *pos = *clip = m_view ? m_view->clientRect() : RECT{0, 0, 0, 0};
    info->fMDIApp = FALSE;
    info->hwndFrame = m_window;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP ControlSite::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS *params, VARIANT *,
                                 EXCEPINFO *, UINT *)
{
    // The client site's IDispatch is also asked for ambient properties: none are offered.
    if (id < 0) return DISP_E_MEMBERNOTFOUND;
    if (m_view) m_view->onEvent(id, params);
    return S_OK;
}

class WebBrowserControl : public BrowserControl
{
public:
    explicit WebBrowserControl(QWidget *parent) : m_view(new BrowserView(parent))
    {
        m_view->show();
    }
    ~WebBrowserControl() override { delete m_view.data(); }

    QWidget *widget() override { return m_view; }
    void navigate(const QString &address) override
    {
        m_requested = QUrl::fromUserInput(address);
        if (m_view) m_view->navigate(m_requested);
    }
    QString url() const override { return m_view ? m_view->url() : m_requested.toString(); }
    void setSilent(bool silent) override
    {
        m_silent = silent;
        if (m_view) m_view->setSilent(silent);
    }
    bool isSilent() const override { return m_view ? m_view->isSilent() : m_silent; }
    void setNewWindowHandler(NewWindowHandler handler) override
    {
        if (m_view) m_view->setNewWindowHandler(std::move(handler));
    }
    void setPlace(const QRect &place) override
    {
        if (m_view) m_view->setGeometry(place);
    }
    QRect place() const override { return m_view ? m_view->geometry() : QRect(); }

private:
    QPointer<BrowserView> m_view;
    QUrl m_requested;
    bool m_silent = false;
};

} // namespace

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
