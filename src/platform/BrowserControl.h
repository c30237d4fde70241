#pragma once

#include "platform/ScriptBoxes.h"

#include <QRect>
#include <QString>
#include <QStringList>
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

// A file a page offers (a link to a file, an answer marked as an attachment). The download
// handler decides before it returns: save() with the path the user chose, or nothing, and the
// download is dropped. Nothing is saved without it.
class PageDownload
{
public:
    enum class State { Running, Saved, Cancelled, Failed };
    // Why a download failed, for the user's words; the engine's own text comes with it.
    enum class Fault { None, Network, Server, File, Other };
    struct Progress
    {
        State state = State::Running;
        qint64 received = 0;
        qint64 total = -1; // unknown
        Fault fault = Fault::None;
        QString detail; // the engine's words, for a failure
    };
    using ProgressHandler = std::function<void(const Progress &)>;

    virtual ~PageDownload() = default;
    // The name the page suggests, without a folder.
    virtual QString suggestedName() const = 0;
    virtual QString address() const = 0;
    // Writes the file under a temporary name in path's folder and renames it to path once it is
    // complete, replacing a file there; a download that fails or is cancelled leaves no file.
    // progress is called on the interface thread as bytes come and once with the final state.
    virtual void save(const QString &path, ProgressHandler progress) = 0;
    // Stops a running download; its temporary goes.
    virtual void cancel() = 0;
};

// A page's file box (<input type=file>) asks which files to send.
struct FileChoice
{
    enum class Mode { One, Several, Folder };
    Mode mode = Mode::One;
    QStringList accepted; // what the page accepts: MIME types and ".ext" patterns
};

// The embedded web browser of a window. Its engine lives in a module of its own that is loaded
// with the first page, so that starting the client and playing media never load it.
class BrowserControl
{
public:
    using NewWindowHandler = std::function<void(NewWindowRequest &)>;
    using DownloadHandler = std::function<void(const std::shared_ptr<PageDownload> &)>;
    // The files chosen, or none for Cancel.
    using FileChoiceHandler = std::function<QStringList(const FileChoice &)>;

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
    // A page's script boxes (alert, confirm, prompt) go to handler through the control's
    // ScriptBoxGate, which decides when the box offers to stop the page's boxes and when they
    // are dropped. Without a handler, and while silent, every box is dropped: confirms and
    // prompts answer Cancel. navigate() is the window's navigation for the gate; a click or key
    // in the view, followed by a link, form or history step, is the user's.
    virtual void setScriptBoxHandler(ScriptBoxHandler handler) { (void)handler; }
    // Downloads the page starts go to handler; without one they are dropped.
    virtual void setDownloadHandler(DownloadHandler handler) { (void)handler; }
    // A page's file box asks handler; without one no file is chosen.
    virtual void setFileChoiceHandler(FileChoiceHandler handler) { (void)handler; }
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
