#include "ControlHost.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QResizeEvent>
#include <QVector>

namespace site {

namespace {

Q_LOGGING_CATEGORY(lcHost, "site.webbrowser.host", QtWarningMsg)

bool isButtonDown(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_XBUTTONDOWN;
}

bool isKeyDown(UINT message)
{
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

// Sees every message the thread's event loop takes before it is translated and dispatched, and
// hands those aimed at a hosted control's windows to that control first. The control's windows
// are not Qt's: without this the keys would go straight to them, past the control's own
// accelerators (Tab between a page's fields, Enter, Delete, the clipboard keys).
class MessageRouter : public QAbstractNativeEventFilter
{
public:
    static MessageRouter &instance()
    {
        // Installed once and kept: removing it while the event loop runs a filter is not safe.
        static MessageRouter *router = [] {
            auto *r = new MessageRouter;
            QCoreApplication::instance()->installNativeEventFilter(r);
            return r;
        }();
        return *router;
    }

    void add(ControlHost *host) { m_hosts.append(host); }
    void remove(ControlHost *host) { m_hosts.removeAll(host); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        // The event loop's messages come as the dispatcher's or the generic type depending on
        // Qt's version; messages that reach a Qt window's procedure come again as the generic
        // type, and what is done here is done once either way.
        if (type != "windows_generic_MSG" && type != "windows_dispatcher_MSG") return false;
        MSG *msg = static_cast<MSG *>(message);
        if (!msg->hwnd) return false;
        if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
            ControlHost *host = holder(msg->hwnd);
            if (!host) return false;
            if (isKeyDown(msg->message)) host->userInput();
            return host->routeKey(msg);
        }
        if (isButtonDown(msg->message)) {
            if (ControlHost *host = holder(msg->hwnd)) {
                host->userInput();
                host->clickedInside();
            }
        }
        return false;
    }

private:
    ControlHost *holder(HWND window) const
    {
        for (ControlHost *host : m_hosts) {
            if (host->holdsWindow(window)) return host;
        }
        return nullptr;
    }

    QVector<ControlHost *> m_hosts;
};

} // namespace

ControlHost::ControlHost(QWidget *parent, const ControlMaker &make) : QWidget(parent)
{
    // Tab and a click bring the focus here, and it goes on into the control.
    setFocusPolicy(Qt::StrongFocus);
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

    const HRESULT init = OleInitialize(nullptr);
    m_oleInitialised = SUCCEEDED(init);
    if (m_nativeHost) {
        m_host = reinterpret_cast<HWND>(winId());
    } else {
        m_host = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, qMax(1, width()),
                                 qMax(1, height()), nullptr, nullptr, GetModuleHandleW(nullptr),
                                 nullptr);
        m_ownHost = m_host != nullptr;
        // Under Wine without a display no window can be made.
        if (!m_host) qCWarning(lcHost) << "no window for the control:" << GetLastError();
    }
    m_site = new ControlSite(this);
    MessageRouter::instance().add(this);

    const HRESULT made = make(m_control.put());
    if (FAILED(made) || !m_control) {
        m_control.reset();
        m_failure = describe(FAILED(made) ? made : E_NOINTERFACE);
        return;
    }
    m_control->SetClientSite(static_cast<IOleClientSite *>(m_site));
    OleSetContainedObject(m_control.get(), TRUE);
    RECT rect = clientRect();
    const HRESULT shown = m_control->DoVerb(
        OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite *>(m_site), 0, m_host, &rect);
    // Without a window (Wine without a display) the control is there but shows nothing.
    if (FAILED(shown)) qCWarning(lcHost) << "the control is not in place:" << describe(shown);
    m_control->QueryInterface(IID_IOleInPlaceObject, m_inPlace.putVoid());
    place();
}

ControlHost::~ControlHost()
{
    release();
    MessageRouter::instance().remove(this);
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

void ControlHost::release()
{
    m_active.reset();
    if (m_inPlace) {
        m_inPlace->InPlaceDeactivate();
        m_inPlace.reset();
    }
    if (m_control) {
        m_control->Close(OLECLOSE_NOSAVE);
        m_control->SetClientSite(nullptr);
        m_control.reset();
    }
    m_uiActive = false;
}

QString ControlHost::describe(HRESULT hr)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(hr), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString said = length ? QString::fromWCharArray(text, int(length)).trimmed() : QString();
    LocalFree(text);
    const QString code = QStringLiteral("0x%1").arg(ulong(hr), 8, 16, QLatin1Char('0'));
    return said.isEmpty() ? code : said + QStringLiteral(" (") + code + QLatin1Char(')');
}

bool ControlHost::holdsWindow(HWND window) const
{
    return m_host && window && IsChild(m_host, window);
}

bool ControlHost::routeKey(MSG *msg)
{
    if (!m_active) return false;
    // The control may do anything with a key, this widget's end included.
    Com<IOleInPlaceActiveObject> active;
    active.assign(m_active.get());
    QPointer<ControlHost> self(this);
    const HRESULT hr = active->TranslateAccelerator(msg);
    if (hr == S_OK) return true;
    if (!self) return false;
    // The control passes Tab on when it leaves its last field (Shift+Tab its first).
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 &&
        GetKeyState(VK_MENU) >= 0) {
        leaveForward(GetKeyState(VK_SHIFT) >= 0);
        return true;
    }
    return false;
}

void ControlHost::clickedInside()
{
    if (m_uiActive) return;
    // The window's focus goes to this widget, and with it into the control.
    setFocus(Qt::MouseFocusReason);
    if (!m_uiActive) uiActivate();
}

void ControlHost::leaveForward(bool forward)
{
    m_leaving = true;
    uiDeactivate();
    // From this widget to the next in the window's Tab order, as from any other control, also
    // where the page took the focus itself and the window's focus was elsewhere.
    setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    focusNextPrevChild(forward);
    m_leaving = false;
}

void ControlHost::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Tab, a click, or the window coming back with the page as its focus: into the page.
    if (!m_leaving) uiActivate();
}

void ControlHost::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Another window taking the focus leaves the page as it is (its field, its selection) for
    // when the window comes back; another control of this window taking it does not.
    if (event->reason() != Qt::ActiveWindowFocusReason) uiDeactivate();
}

void ControlHost::uiActivate()
{
    if (!m_control) return;
    RECT rect = clientRect();
    const HRESULT hr = m_control->DoVerb(OLEIVERB_UIACTIVATE, nullptr,
                                         static_cast<IOleClientSite *>(m_site), 0, m_host, &rect);
    if (FAILED(hr)) qCDebug(lcHost) << "UI activation:" << describe(hr);
}

void ControlHost::uiDeactivate()
{
    if (m_inPlace && m_uiActive) m_inPlace->UIDeactivate();
}

void ControlHost::activeObjectChanged(IOleInPlaceActiveObject *object)
{
    m_active.assign(object);
}

HWND ControlHost::frameWindow() const
{
    if (!m_nativeHost) return m_host;
    return reinterpret_cast<HWND>(window()->winId());
}

RECT ControlHost::clientRect() const
{
    const qreal ratio = devicePixelRatioF();
    return RECT{0, 0, LONG(width() * ratio), LONG(height() * ratio)};
}

void ControlHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ControlHost::place()
{
    const RECT rect = clientRect();
    if (m_ownHost)
        SetWindowPos(m_host, nullptr, 0, 0, qMax(1, int(rect.right)), qMax(1, int(rect.bottom)),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_inPlace) m_inPlace->SetObjectRects(&rect, &rect);
}

} // namespace site
