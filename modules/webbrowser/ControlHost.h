#pragma once

#include "Com.h"
#include "ControlSite.h"

#include <QString>
#include <QWidget>
#include <functional>

namespace site {

// A native child widget that holds an OLE control in place: it makes the control, gives it the
// keyboard (the control's own accelerators see every key message aimed at its windows before
// the window does), UI-activates it on a click and on the focus, and hands the focus on when
// Tab leaves the control. Everything COM lives here, so that the widget can go first (with its
// window) and still leave nothing behind.
class ControlHost : public QWidget, private SiteOwner
{
public:
    // Makes the control; an HRESULT that failed says why it could not be made.
    using ControlMaker = std::function<HRESULT(IOleObject **control)>;

    ControlHost(QWidget *parent, const ControlMaker &make);
    ~ControlHost() override;

    // Empty once the control is made; otherwise why it could not be.
    QString failure() const { return m_failure; }
    IOleObject *control() const { return m_control.get(); }
    bool isUiActive() const { return m_uiActive; }
    HWND hostWindow() const override { return m_host; }

    // Key and mouse messages of the thread, before the window they are aimed at sees them
    // (the native event filter): true when the message is consumed.
    bool routeKey(MSG *msg);
    void clickedInside();
    // A mouse button or a key went down in the control's windows.
    virtual void userInput() {}
    bool holdsWindow(HWND window) const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void controlEvent(DISPID, DISPPARAMS *) override {}
    HRESULT showMessage(const wchar_t *, DWORD, LRESULT *) override { return S_FALSE; }
    // Drops the control and its window; a subclass that holds interfaces of the control
    // releases them first.
    void release();
    void setFailure(const QString &failure) { m_failure = failure; }
    // The site, as the sink of the control's events (they come to controlEvent).
    IDispatch *eventSink() const { return static_cast<IDispatch *>(m_site); }
    // The system's text for an HRESULT, with its number.
    static QString describe(HRESULT hr);

private:
    HWND frameWindow() const override;
    RECT clientRect() const override;
    void activeObjectChanged(IOleInPlaceActiveObject *object) override;
    void uiActivated() override { m_uiActive = true; }
    void uiDeactivated() override { m_uiActive = false; }

    void uiActivate();
    void uiDeactivate();
    void leaveForward(bool forward);
    void place();

    bool m_nativeHost = false;
    bool m_ownHost = false;
    bool m_oleInitialised = false;
    bool m_uiActive = false;
    bool m_leaving = false;
    HWND m_host = nullptr;
    ControlSite *m_site = nullptr;
    Com<IOleObject> m_control;
    Com<IOleInPlaceObject> m_inPlace;
    Com<IOleInPlaceActiveObject> m_active;
    QString m_failure;
};

} // namespace site
