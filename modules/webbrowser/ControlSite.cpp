/*
 * Answers the hosted control's COM calls by passing them to the SiteOwner, or with fixed replies
 * once detach() has cleared m_owner. One object with one reference count stands behind several
 * interfaces, so a reference taken through one keeps the whole site alive. The control finds them
 * through QueryInterface, takes the frame and rectangles from GetWindowContext as it goes in
 * place, and later reports UI state, its key-taking object and events.
 */
#include "ControlSite.h"

#include <exdisp.h>

namespace site {

STDMETHODIMP ControlSite::QueryInterface(REFIID riid, void **out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown is a base of several of these interfaces, so a cast has to choose one path; COM
    // compares identity by this pointer, so it must be the same one each time.
    if (riid == IID_IUnknown || riid == IID_IOleClientSite)
        *out = static_cast<IOleClientSite *>(this);
    else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
        *out = static_cast<IOleInPlaceSite *>(this);
    else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame)
        *out = static_cast<IOleInPlaceFrame *>(this);
    else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2)
        *out = static_cast<IDispatch *>(this);
    else if (riid == __uuidof(IDocHostShowUI))
        *out = static_cast<IDocHostShowUI *>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) ControlSite::AddRef()
{
    return ++m_refs;
}

STDMETHODIMP_(ULONG) ControlSite::Release()
{
    // The count starts at 1 for the creator. The result is kept in a local because m_refs is gone
    // after the delete.
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP ControlSite::GetMoniker(DWORD, DWORD, IMoniker **moniker)
{
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP ControlSite::GetContainer(IOleContainer **container)
{
    if (container) *container = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP ControlSite::GetWindow(HWND *window)
{
    if (!window) return E_POINTER;
    *window = m_owner ? m_owner->hostWindow() : nullptr;
    return S_OK;
}

STDMETHODIMP ControlSite::OnUIActivate()
{
    if (m_owner) m_owner->uiActivated();
    return S_OK;
}

STDMETHODIMP ControlSite::OnUIDeactivate(BOOL)
{
    if (m_owner) m_owner->uiDeactivated();
    return S_OK;
}

STDMETHODIMP ControlSite::GetWindowContext(IOleInPlaceFrame **frame, IOleInPlaceUIWindow **doc,
                                           LPRECT pos, LPRECT clip, LPOLEINPLACEFRAMEINFO info)
{
    if (!frame || !doc || !pos || !clip || !info) return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame *>(this);
    // The frame handed out is this same object, and the caller releases it when done, so it needs
    // its own reference.
    AddRef();
    *doc = nullptr;
    *pos = *clip = m_owner ? m_owner->clientRect() : RECT{0, 0, 0, 0};
    info->fMDIApp = FALSE;
    info->hwndFrame = m_owner ? m_owner->frameWindow() : nullptr;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP ControlSite::SetActiveObject(IOleInPlaceActiveObject *object, LPCOLESTR)
{
    if (m_owner) m_owner->activeObjectChanged(object);
    return S_OK;
}

STDMETHODIMP ControlSite::GetTypeInfoCount(UINT *count)
{
    if (count) *count = 0;
    return S_OK;
}

STDMETHODIMP ControlSite::GetTypeInfo(UINT, LCID, ITypeInfo **info)
{
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP ControlSite::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS *params, VARIANT *,
                                 EXCEPINFO *, UINT *)
{
    // The client site's IDispatch is also asked for ambient properties: none are offered.
    if (id < 0) return DISP_E_MEMBERNOTFOUND;
    // After detach() a late event is dropped but still answered with S_OK.
    if (m_owner) m_owner->controlEvent(id, params);
    return S_OK;
}

STDMETHODIMP ControlSite::ShowMessage(HWND, LPOLESTR text, LPOLESTR, DWORD type, LPOLESTR, DWORD,
                                      LRESULT *result)
{
    if (!m_owner) return S_FALSE;
    // The owner's box may be modal: the owner may go meanwhile, this site stays (its caller
    // holds it).
    AddRef();
    // A null text becomes an empty string, so the owner gets a valid pointer. Nothing after this
    // call reads m_owner, which may be null by then.
    const HRESULT hr = m_owner->showMessage(text ? text : L"", type, result);
    Release();
    return hr;
}

} // namespace site
