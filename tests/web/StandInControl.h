/*
 * One COM object with four interfaces and a single reference count plays the control's half of
 * in-place activation and notes what happens in a Record owned by the test. The container sets a
 * client site and then calls DoVerb, which fetches the in-place site and frame, creates the page
 * window and, for UI activation, hands over the active object and takes the focus. Keys reach the
 * Record by two roads: TranslateAccelerator when the container offers them, and pageProc when they
 * arrive at the window. registerPageClass() must come before the first activation, and the Record
 * must outlive the control and its window.
 */
#pragma once
// A stand-in for the system's WebBrowser control, for the page module's tests under Wine (which
// has no HTML engine to show a page): an in-place control that makes one child window, its
// page, and records what its container hands it. It UI-activates only when asked (DoVerb), gives
// the container its active object as a control does, and answers IWebBrowser2's navigation and
// silent flag; the rest of IWebBrowser2 is not there.
#include <QList>
#include <QStringList>
#include <QTest>

#include <windows.h>

#include <exdisp.h>
#include <oleidl.h>

namespace standin {

using namespace Qt::Literals::StringLiterals;

// What a key message was: its kind and its key (or character).
struct Key
{
    // The lParam is left out, so repeat counts and scan codes do not affect a comparison.
    UINT message;
    WPARAM key;
    bool operator==(const Key &o) const { return message == o.message && key == o.key; }
};

// For Qt Test's report of a list that differs (found by argument-dependent lookup).
inline char *toString(const Key &k)
{
    const char *kind = k.message == WM_KEYDOWN ? "down"
                       : k.message == WM_KEYUP ? "up"
                       : k.message == WM_CHAR  ? "char"
                                               : "other";
    // A Tab press reads "down 0x9". Qt Test frees the returned array itself.
    return QTest::toString(QStringLiteral("%1 0x%2").arg(QLatin1String(kind)).arg(k.key, 0, 16));
}

// What the stand-in was given and did.
struct Record
{
    // Read with the next list, this tells who got a key: one that stands here but not there was
    // offered to the control and never reached its window.
    QList<Key> accelerators; // offered to TranslateAccelerator, in order
    QList<Key> delivered;    // reached the page's window
    QStringList calls;       // DoVerb, UIDeactivate, ...
    // The keys the page takes as its own (TranslateAccelerator answers S_OK).
    QList<WPARAM> consumed = {VK_RETURN, VK_DELETE, 'C'};
    // Tab moves between the page's fields (consumed) until this is set: its last field.
    bool atLastField = false;
    // The addresses Navigate was given, and what it answers.
    QStringList navigations;
    // Set a failure code to play a refused navigation; the address is recorded either way.
    HRESULT navigateAnswer = S_OK;
    bool silent = false;
    // Whether it answers IWebBrowser2 at all.
    bool browser = true;
};

const wchar_t kPageClass[] = L"SiteStandInPage";

inline LRESULT CALLBACK pageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until inPlaceActivate() stores the pointer, so messages sent while the window is being
    // created are not recorded.
    auto *record = reinterpret_cast<Record *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The range takes in key down, key up and character messages, and their system key forms.
    if (record && message >= WM_KEYFIRST && message <= WM_KEYLAST)
        record->delivered.append({message, wParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

inline void registerPageClass()
{
    // Windows refuses to register the same class name twice in a module, so the static runs this
    // once however many tests call it.
    static const bool done = [] {
        WNDCLASSW c = {};
        c.lpfnWndProc = pageProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = kPageClass;
        return RegisterClassW(&c) != 0;
    }();
    // The stored result is checked on each call, so a failed registration fails every test that
    // asks for the class.
    QVERIFY(done);
}

class StandInControl final : public IOleObject,
                             public IOleInPlaceObject,
                             public IOleInPlaceActiveObject,
                             public IWebBrowser2
{
public:
    // The count starts at 1: the creator owns that reference and gives it back through Release(),
    // since the destructor is private.
    explicit StandInControl(Record &record) : m_record(record) {}

    // Null before activation and again after deactivation.
    HWND page() const { return m_page; }
    // The page takes the focus itself (a script's focus(), a field the page focuses).
    void takeFocus() { DoVerb(OLEIVERB_UIACTIVATE, nullptr, m_site, 0, nullptr, nullptr); }
    // True between UI activation and UIDeactivate(); a page that is merely in-place active gives
    // false.
    bool uiActive() const { return m_uiActive; }
    // The container's client site, as the control's documents reach it.
    IOleClientSite *site() const { return m_site; }
    // Lets a test see whether the container gave back the references it took.
    ULONG references() const { return m_refs; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void **out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        // COM compares IUnknown pointers to tell objects apart, so that request must give the same
        // base each time. With Record::browser false, the IDispatch and browser requests end in
        // E_NOINTERFACE.
        if (riid == IID_IUnknown || riid == IID_IOleObject)
            *out = static_cast<IOleObject *>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject)
            *out = static_cast<IOleInPlaceObject *>(this);
        else if (riid == IID_IOleInPlaceActiveObject)
            *out = static_cast<IOleInPlaceActiveObject *>(this);
        else if (m_record.browser && (riid == IID_IDispatch || riid == IID_IWebBrowser ||
                                      riid == IID_IWebBrowserApp || riid == IID_IWebBrowser2))
            *out = static_cast<IWebBrowser2 *>(this);
        else
            return E_NOINTERFACE;
        // The caller owns this reference and must release it.
        AddRef();
        return S_OK;
    }
    // A plain counter, not an interlocked one, so all calls must come from one thread.
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // Copied first, because the member is gone once the object deletes itself.
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite *site) override
    {
        // The new site is referenced before the old one is released, so setting the same site
        // again cannot drop its last reference.
        if (site) site->AddRef();
        if (m_site) m_site->Release();
        m_site = site;
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite **site) override
    {
        if (!site) return E_POINTER;
        *site = m_site;
        // The caller gets a reference of its own; without a site it gets null and still S_OK.
        if (m_site) m_site->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    // Ignores the save option and keeps the client site, which goes with SetClientSite(nullptr) or
    // the destructor.
    STDMETHODIMP Close(DWORD) override { return InPlaceDeactivate(); }
    STDMETHODIMP SetMoniker(DWORD, IMoniker *) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker **) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject *, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject **) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite *, LONG, HWND, LPCRECT) override
    {
        // Noted before the verb is checked, so refused verbs are listed too: OLEIVERB_SHOW appears
        // as "DoVerb -1".
        m_record.calls << (verb == OLEIVERB_UIACTIVATE        ? u"DoVerb UIACTIVATE"_s
                           : verb == OLEIVERB_INPLACEACTIVATE ? u"DoVerb INPLACEACTIVATE"_s
                                                              : u"DoVerb %1"_s.arg(verb));
        if (verb != OLEIVERB_UIACTIVATE && verb != OLEIVERB_INPLACEACTIVATE) return E_NOTIMPL;
        // The page is made once. A first UIACTIVATE therefore passes through both stages, while a
        // repeated INPLACEACTIVATE changes nothing.
        if (!m_page) {
            const HRESULT hr = inPlaceActivate();
            if (FAILED(hr)) return hr;
        }
        if (verb == OLEIVERB_UIACTIVATE) {
            if (!m_uiActive) {
                // Set before calling out, so a container that calls DoVerb again from inside these
                // notices does not get them twice.
                m_uiActive = true;
                m_inPlaceSite->OnUIActivate();
                // The frame receives the IOleInPlaceActiveObject side, the one that has
                // TranslateAccelerator.
                m_frame->SetActiveObject(this, L"stand-in");
            }
            // Outside the check above, so asking again brings the focus back to a page that is
            // already UI-active.
            SetFocus(m_page);
        }
        return S_OK;
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB **) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID *) override { return E_NOTIMPL; }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR *) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL *) override { return E_NOTIMPL; }
    STDMETHODIMP GetExtent(DWORD, SIZEL *) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink *, DWORD *) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA **) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD *) override { return E_NOTIMPL; }
    STDMETHODIMP SetColorScheme(LOGPALETTE *) override { return E_NOTIMPL; }

    // IOleWindow
    STDMETHODIMP GetWindow(HWND *window) override
    {
        if (!window) return E_POINTER;
        *window = m_page;
        // This one override serves both in-place interfaces, which each inherit IOleWindow.
        return m_page ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceObject
    STDMETHODIMP InPlaceDeactivate() override
    {
        // A second call, or a Close() with no page, ends here without notices to the site.
        if (!m_page) return S_OK;
        // Has to come first, since it still uses the frame and the in-place site released below.
        UIDeactivate();
        // The member is cleared before the window is destroyed, so a call that arrives during
        // destruction finds no page.
        DestroyWindow(std::exchange(m_page, nullptr));
        // The site is told before its pointer is released.
        m_inPlaceSite->OnInPlaceDeactivate();
        std::exchange(m_frame, nullptr)->Release();
        std::exchange(m_inPlaceSite, nullptr)->Release();
        return S_OK;
    }
    STDMETHODIMP UIDeactivate() override
    {
        // Noted on every call, even when nothing was UI-active, so closing a page that was only
        // in-place active also adds an entry.
        m_record.calls << u"UIDeactivate"_s;
        if (!m_uiActive) return S_OK;
        // Cleared before the container is called, so a nested call returns at the check above.
        m_uiActive = false;
        // Null takes back the active object, so the frame stops offering keys to it. FALSE on the
        // next line says there is no undo state to keep.
        m_frame->SetActiveObject(nullptr, nullptr);
        m_inPlaceSite->OnUIDeactivate(FALSE);
        return S_OK;
    }
    STDMETHODIMP SetObjectRects(LPCRECT pos, LPCRECT) override
    {
        // The clip rectangle is not used. The edges are turned into a size: left 10 and right 110
        // give a width of 100.
        if (m_page && pos)
            MoveWindow(m_page, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top,
                       TRUE);
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

    // IOleInPlaceActiveObject
    STDMETHODIMP TranslateAccelerator(LPMSG msg) override
    {
        // Comes before any decision, so declined messages are listed too.
        m_record.accelerators.append({msg->message, msg->wParam});
        // Key up and character messages are declined whatever the consumed list holds.
        if (msg->message != WM_KEYDOWN) return S_FALSE;
        // Tab is settled here, so adding VK_TAB to the consumed list has no effect.
        if (msg->wParam == VK_TAB) return m_record.atLastField ? S_FALSE : S_OK;
        // S_OK tells the container that the key is used up, S_FALSE that it may go on. Modifiers
        // are not looked at: 'C' is taken with or without Ctrl, while 'A' is declined by default.
        return m_record.consumed.contains(msg->wParam) ? S_OK : S_FALSE;
    }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow *, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    // Calls by name do not work, so a container has to use the IWebBrowser2 methods directly.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *,
                        UINT *) override
    {
        return E_NOTIMPL;
    }

    // IWebBrowser2: navigation, the location and the silent flag
    STDMETHODIMP Navigate(BSTR url, VARIANT *, VARIANT *, VARIANT *, VARIANT *) override
    {
        // The length comes from the BSTR itself, and SysStringLen gives 0 for a null one.
        m_record.navigations << QString::fromWCharArray(url, int(SysStringLen(url)));
        return m_record.navigateAnswer;
    }
    STDMETHODIMP get_LocationURL(BSTR *url) override
    {
        if (!url) return E_POINTER;
        *url = SysAllocString(L"");
        // S_FALSE is a success code, so FAILED() does not catch it. The caller owns the string and
        // frees it with SysFreeString.
        return S_FALSE;
    }
    STDMETHODIMP get_Silent(VARIANT_BOOL *silent) override
    {
        if (!silent) return E_POINTER;
        *silent = m_record.silent ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP put_Silent(VARIANT_BOOL silent) override
    {
        // VARIANT_TRUE is -1, not 1, so the flag is compared and converted rather than cast.
        m_record.silent = silent != VARIANT_FALSE;
        return S_OK;
    }
    // clang-format off
    STDMETHODIMP GoBack() override { return E_NOTIMPL; }
    // These overrides are here because the class could not be created with pure virtual methods
    // left. They do not write their out parameters, so a caller must look at the result first.
    STDMETHODIMP GoForward() override { return E_NOTIMPL; }
    STDMETHODIMP GoHome() override { return E_NOTIMPL; }
    STDMETHODIMP GoSearch() override { return E_NOTIMPL; }
    STDMETHODIMP Refresh() override { return E_NOTIMPL; }
    STDMETHODIMP Refresh2(VARIANT *) override { return E_NOTIMPL; }
    STDMETHODIMP Stop() override { return E_NOTIMPL; }
    STDMETHODIMP get_Application(IDispatch **) override { return E_NOTIMPL; }
    STDMETHODIMP get_Parent(IDispatch **) override { return E_NOTIMPL; }
    STDMETHODIMP get_Container(IDispatch **) override { return E_NOTIMPL; }
    STDMETHODIMP get_Document(IDispatch **) override { return E_NOTIMPL; }
    STDMETHODIMP get_TopLevelContainer(VARIANT_BOOL *) override { return E_NOTIMPL; }
    STDMETHODIMP get_Type(BSTR *) override { return E_NOTIMPL; }
    STDMETHODIMP get_Left(LONG *) override { return E_NOTIMPL; }
    STDMETHODIMP put_Left(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Top(LONG *) override { return E_NOTIMPL; }
    STDMETHODIMP put_Top(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Width(LONG *) override { return E_NOTIMPL; }
    STDMETHODIMP put_Width(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Height(LONG *) override { return E_NOTIMPL; }
    STDMETHODIMP put_Height(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_LocationName(BSTR *) override { return E_NOTIMPL; }
    STDMETHODIMP get_Busy(VARIANT_BOOL *) override { return E_NOTIMPL; }
    STDMETHODIMP Quit() override { return E_NOTIMPL; }
    STDMETHODIMP ClientToWindow(int *, int *) override { return E_NOTIMPL; }
    STDMETHODIMP PutProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
    STDMETHODIMP GetProperty(BSTR, VARIANT *) override { return E_NOTIMPL; }
    STDMETHODIMP get_Name(BSTR *) override { return E_NOTIMPL; }
    STDMETHODIMP get_HWND(SHANDLE_PTR *) override { return E_NOTIMPL; }
    STDMETHODIMP get_FullName(BSTR *) override { return E_NOTIMPL; }
    STDMETHODIMP get_Path(BSTR *) override { return E_NOTIMPL; }
    STDMETHODIMP get_Visible(VARIANT_BOOL *) override { return E_NOTIMPL; }
    STDMETHODIMP put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_StatusBar(VARIANT_BOOL *) override { return E_NOTIMPL; }
    STDMETHODIMP put_StatusBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_StatusText(BSTR *) override { return E_NOTIMPL; }
    STDMETHODIMP put_StatusText(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_ToolBar(int *) override { return E_NOTIMPL; }
    STDMETHODIMP put_ToolBar(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_MenuBar(VARIANT_BOOL *) override { return E_NOTIMPL; }
    STDMETHODIMP put_MenuBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_FullScreen(VARIANT_BOOL *) override { return E_NOTIMPL; }
    STDMETHODIMP put_FullScreen(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP Navigate2(VARIANT *, VARIANT *, VARIANT *, VARIANT *, VARIANT *) override { return E_NOTIMPL; }
    STDMETHODIMP QueryStatusWB(OLECMDID, OLECMDF *) override { return E_NOTIMPL; }
    STDMETHODIMP ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT *, VARIANT *) override { return E_NOTIMPL; }
    STDMETHODIMP ShowBrowserBar(VARIANT *, VARIANT *, VARIANT *) override { return E_NOTIMPL; }
    STDMETHODIMP get_ReadyState(READYSTATE *) override { return E_NOTIMPL; }
    STDMETHODIMP get_Offline(VARIANT_BOOL *) override { return E_NOTIMPL; }
    STDMETHODIMP put_Offline(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_RegisterAsBrowser(VARIANT_BOOL *) override { return E_NOTIMPL; }
    STDMETHODIMP put_RegisterAsBrowser(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_RegisterAsDropTarget(VARIANT_BOOL *) override { return E_NOTIMPL; }
    STDMETHODIMP put_RegisterAsDropTarget(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_TheaterMode(VARIANT_BOOL *) override { return E_NOTIMPL; }
    STDMETHODIMP put_TheaterMode(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_AddressBar(VARIANT_BOOL *) override { return E_NOTIMPL; }
    STDMETHODIMP put_AddressBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_Resizable(VARIANT_BOOL *) override { return E_NOTIMPL; }
    STDMETHODIMP put_Resizable(VARIANT_BOOL) override { return E_NOTIMPL; }
    // clang-format on

private:
    // Private, so the object has to live on the heap and end through Release(). The frame and
    // in-place site are released by InPlaceDeactivate() and not here, so a container must close an
    // active control before letting go of it.
    ~StandInControl() { SetClientSite(nullptr); }

    HRESULT inPlaceActivate()
    {
        // Activation needs the site from SetClientSite(), not the one passed to DoVerb.
        if (!m_site) return E_UNEXPECTED;
        // The reference gained here is held until InPlaceDeactivate().
        HRESULT hr =
            m_site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void **>(&m_inPlaceSite));
        if (FAILED(hr)) return hr;
        // Compared with S_OK because a site refuses with S_FALSE, which SUCCEEDED() would let
        // through.
        if (m_inPlaceSite->CanInPlaceActivate() != S_OK) return E_FAIL;
        // The site hears of the activation before it is asked for its window and rectangles.
        m_inPlaceSite->OnInPlaceActivate();
        HWND parent = nullptr;
        m_inPlaceSite->GetWindow(&parent);
        IOleInPlaceUIWindow *doc = nullptr;
        RECT pos{}, clip{};
        OLEINPLACEFRAMEINFO info{};
        // The caller fills in the structure size before the site writes to it.
        info.cb = sizeof info;
        hr = m_inPlaceSite->GetWindowContext(&m_frame, &doc, &pos, &clip, &info);
        // The document window is not used, so its reference goes back at once. It may be null,
        // when the frame is itself the document window.
        if (doc) doc->Release();
        if (FAILED(hr)) return hr;
        // The position is in the client coordinates of the site's window, which becomes the
        // parent.
        m_page = CreateWindowExW(0, kPageClass, L"", WS_CHILD | WS_VISIBLE, pos.left, pos.top,
                                 pos.right - pos.left, pos.bottom - pos.top, parent, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        if (!m_page) return HRESULT_FROM_WIN32(GetLastError());
        // From here on pageProc can record the keys that reach the page.
        SetWindowLongPtrW(m_page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_record));
        return S_OK;
    }

    // Read on each call, so a test can change the answers while the control is running.
    Record &m_record;
    ULONG m_refs = 1;
    // A counted reference, exchanged in SetClientSite().
    IOleClientSite *m_site = nullptr;
    // Held, like the frame below, from activation to InPlaceDeactivate().
    IOleInPlaceSite *m_inPlaceSite = nullptr;
    IOleInPlaceFrame *m_frame = nullptr;
    // Also serves as the in-place active state: a null handle means not activated.
    HWND m_page = nullptr;
    bool m_uiActive = false;
};

} // namespace standin
