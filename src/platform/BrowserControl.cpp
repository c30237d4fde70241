/*
 * Hands out browser controls made by a platform-specific engine module. The module is loaded on
 * the first request for a control, and the engine is then shared through one global. The two state
 * queries only read that global, so asking them never causes a load.
 */
#include "platform/BrowserControl.h"

#include "platform/Modules.h"

#include <QCoreApplication>
#include <QWidget>

namespace site {

namespace {

BrowserEngine *g_engine = nullptr;

BrowserEngine *loadEngine()
{
    if (g_engine) return g_engine;
    // Never unloaded: the engine's processes and profile live until the program ends.
#ifdef Q_OS_WIN
    // Windows: the system's own WebBrowser control.
    const QString name = QStringLiteral("siteclient_webbrowser");
#else
    const QString name = QStringLiteral("siteclient_webengine");
#endif
    g_engine = qobject_cast<BrowserEngine *>(
        loadModule(name, QStringLiteral("网页模块"), SITE_BROWSER_ENGINE_IID));
    return g_engine;
}

} // namespace

void prepareBrowserEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

std::unique_ptr<BrowserControl> createBrowserControl(QWidget *parent)
{
    return loadEngine()->createControl(parent);
}

bool browserModuleLoaded()
{
    return g_engine != nullptr;
}

bool browserPageMadeAhead()
{
    return g_engine && g_engine->hasSparePage();
}

void placeBelowBar(QWidget *window, QWidget *bar, int barHeight, BrowserControl &browser)
{
    if (!window->isMaximized()) return;
    const int w = window->width();
    const int h = window->height();
    bar->setGeometry(bar->x(), bar->y(), w, barHeight);
    // The bar keeps its own position while the browser starts at barHeight: a 1920 by 1080 window
    // with a 40 pixel bar leaves 1920 by 1040 at y 40.
    browser.setPlace(QRect(0, barHeight, w, h - barHeight));
}

} // namespace site
