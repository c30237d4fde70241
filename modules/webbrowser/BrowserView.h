#pragma once

#include "ControlHost.h"
#include "platform/BrowserControl.h"

#include <QUrl>
#include <memory>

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

    // The window's navigation: starts loading url. Throws Failure when the control refuses it.
    void navigate(const QUrl &url);
    QString url() const;
    void setSilent(bool silent);
    bool isSilent() const;
    void setNewWindowHandler(BrowserControl::NewWindowHandler handler);
    void setScriptBoxHandler(ScriptBoxHandler handler);

protected:
    void controlEvent(DISPID id, DISPPARAMS *params) override;
    HRESULT showMessage(const wchar_t *text, DWORD type, LRESULT *result) override;
    void userInput() override { m_gate->userInput(); }

private:
    void load(const QUrl &url);
    void beforeNavigate(DISPPARAMS *params);
    void newWindow(DISPPARAMS *params);

    Com<IWebBrowser2> m_web;
    Com<IConnectionPoint> m_events;
    DWORD m_cookie = 0;
    QUrl m_requested;
    bool m_loading = false;
    bool m_silent = false;
    bool m_windowLoads = false;
    BrowserControl::NewWindowHandler m_handler;
    ScriptBoxHandler m_boxHandler;
    // Shared, so that a box still open when the view goes does not write into a gate gone.
    std::shared_ptr<ScriptBoxGate> m_gate = std::make_shared<ScriptBoxGate>();
};

} // namespace site
