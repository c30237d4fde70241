#pragma once

#include <QRect>
#include <QString>
#include <QtPlugin>
#include <functional>
#include <memory>

class QWidget;

namespace site {

// A page's request for a new browser window. A handler that sets processed keeps any new window
// from opening and takes care of the address itself.
struct NewWindowRequest
{
    QString url;
    bool processed = false;
};

// The embedded web browser of a window. Its engine lives in a module of its own that is loaded
// with the first page, so that starting the client and playing media never load it.
class BrowserControl
{
public:
    using NewWindowHandler = std::function<void(NewWindowRequest &)>;

    virtual ~BrowserControl() = default;

    // The view, a child of the window it was made for; the control deletes it.
    virtual QWidget *widget() = 0;
    // Starts loading the address and returns at once. An address without a scheme is taken as
    // http ("127.0.0.1:6818/page.asp").
    virtual void navigate(const QString &address) = 0;
    // The address shown or being loaded.
    virtual QString url() const = 0;
    // Silent: pages' alerts, confirmations and prompts raise no dialog.
    virtual void setSilent(bool silent) = 0;
    virtual bool isSilent() const = 0;
    // A page asks for a new window (a link with a target, window.open). Requests that no handler
    // processes open in this control's own view: the client never opens a browser window of its
    // own.
    virtual void setNewWindowHandler(NewWindowHandler handler) = 0;
    // Place and size in the window, in pixels.
    virtual void setPlace(const QRect &place) = 0;
    virtual QRect place() const = 0;
};

// What the module offers: controls made on demand. The caller owns the control; the view it
// made in the parent widget goes with it.
class BrowserEngine
{
public:
    virtual ~BrowserEngine() = default;
    virtual std::unique_ptr<BrowserControl> createControl(QWidget *parent) = 0;
    // True while a page made ahead, its renderer running, waits for the next control.
    virtual bool hasSparePage() const { return false; }
};

// Called before the application object exists: the engine needs OpenGL contexts shared between
// windows, which can only be asked for that early.
void prepareBrowserEngine();

// A new control in parent. The first call loads the module. Throws Failure when it cannot load.
std::unique_ptr<BrowserControl> createBrowserControl(QWidget *parent);

// True once the module is loaded (tests, benchmarks).
bool browserModuleLoaded();
// True while the next control will take a page made ahead (tests, benchmarks).
bool browserPageMadeAhead();

// The hub's and the office login window's layout: when the window is maximised the bar takes the
// top barHeight pixels and its full width and the browser fills the rest; otherwise nothing moves.
void placeBelowBar(QWidget *window, QWidget *bar, int barHeight, BrowserControl &browser);

} // namespace site

#define SITE_BROWSER_ENGINE_IID "site.BrowserEngine/1.0"
Q_DECLARE_INTERFACE(site::BrowserEngine, SITE_BROWSER_ENGINE_IID)
