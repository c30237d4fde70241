#pragma once

#include <windows.h>

#include <mshtmhst.h>
#include <oleidl.h>

namespace site {

// What the site asks of the window that holds the control, and tells it.
class SiteOwner
{
public:
    // The window the control lives in, and the frame (top-level) window around it.
    virtual HWND hostWindow() const = 0;
    virtual HWND frameWindow() const = 0;
    // The control's place in the host window, in device pixels.
    virtual RECT clientRect() const = 0;
    // The object that takes key messages while the control is UI-active; null when it stops.
    virtual void activeObjectChanged(IOleInPlaceActiveObject *object) = 0;
    virtual void uiActivated() = 0;
    virtual void uiDeactivated() = 0;
    // One of the control's events (its outgoing dispatch interface).
    virtual void controlEvent(DISPID id, DISPPARAMS *params) = 0;
    // A message box the control's document asks for (type: MessageBox's MB_ flags). S_OK with
    // *result (an ID constant) when the owner answered it; S_FALSE leaves it to the control.
    virtual HRESULT showMessage(const wchar_t *text, DWORD type, LRESULT *result) = 0;

protected:
    ~SiteOwner() = default;
};

// The control's container: the client site and in-place site the control talks to, a minimal
// in-place frame, the sink of its events, and the message boxes of its documents. Reference counted
// by COM; its owner holds one reference and cuts the link back to itself before it goes.
class ControlSite final : public IOleClientSite,
                          public IOleInPlaceSite,
                          public IOleInPlaceFrame,
                          public IDispatch,
                          public IDocHostShowUI
{
public:
    explicit ControlSite(SiteOwner *owner) : m_owner(owner) {}
    void detach() { m_owner = nullptr; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void **out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker **moniker) override;
    STDMETHODIMP GetContainer(IOleContainer **container) override;
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (of the in-place site and of the frame alike)
    STDMETHODIMP GetWindow(HWND *window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override;
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame **frame, IOleInPlaceUIWindow **doc, LPRECT pos,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override;
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow and IOleInPlaceFrame: no menus, tool bars or status line to share.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject *object, LPCOLESTR) override;
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // The frame has no accelerators of its own: keys the control leaves go on to the window.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDispatch: the control's events
    STDMETHODIMP GetTypeInfoCount(UINT *count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo **info) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS *params, VARIANT *, EXCEPINFO *,
                        UINT *) override;

    // IDocHostShowUI: asked through the client site by the control's documents (script alerts
    // and confirms among them); help stays the control's.
    STDMETHODIMP ShowMessage(HWND window, LPOLESTR text, LPOLESTR caption, DWORD type,
                             LPOLESTR helpFile, DWORD helpContext, LRESULT *result) override;
    STDMETHODIMP ShowHelp(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch *) override
    {
        return S_FALSE;
    }

private:
    ~ControlSite() = default;

    ULONG m_refs = 1;
    SiteOwner *m_owner;
};

} // namespace site
