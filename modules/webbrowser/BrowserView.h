#pragma once

#include "ControlHost.h"
#include "platform/BrowserControl.h"

#include <QUrl>

#include <exdisp.h>

namespace site {

// The view: the system's WebBrowser control (IWebBrowser2) held in a ControlHost.
class BrowserView : public ControlHost
{
public:
    // The system's WebBrowser control.
    static HRESULT makeWebBrowser(IOleObject **control);

    explicit BrowserView(QWidget *parent, const ControlMaker &make = makeWebBrowser);
    ~BrowserView() override;

    // Starts loading url. Throws Failure when the control refuses it.
    void navigate(const QUrl &url);
    QString url() const;
    void setSilent(bool silent);
    bool isSilent() const;
    void setNewWindowHandler(BrowserControl::NewWindowHandler handler);

protected:
    void controlEvent(DISPID id, DISPPARAMS *params) override;

private:
    Com<IWebBrowser2> m_web;
    Com<IConnectionPoint> m_events;
    DWORD m_cookie = 0;
    QUrl m_requested;
    bool m_loading = false;
    BrowserControl::NewWindowHandler m_handler;
};

} // namespace site
