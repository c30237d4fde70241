#include "platform/BrowserControl.h"

#include "platform/Failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPluginLoader>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace site {

namespace {

const QString kModuleName = QStringLiteral("siteclient_webengine");

// Beside the program, in the installed library folder, then in the build tree.
QStringList moduleFolders()
{
    const QString dir = QCoreApplication::applicationDirPath();
    QStringList folders = {dir, dir + QStringLiteral("/../lib/siteclient")};
#ifdef SITECLIENT_MODULE_BUILD_DIR
    folders << QStringLiteral(SITECLIENT_MODULE_BUILD_DIR);
#endif
    return folders;
}

QString findModule()
{
    for (const QString &folder : moduleFolders()) {
        const QDir d(folder);
        const QStringList found =
            d.entryList({QStringLiteral("*") + kModuleName + QStringLiteral(".*")}, QDir::Files);
        for (const QString &name : found) {
            if (QLibrary::isLibrary(name)) return d.absoluteFilePath(name);
        }
    }
    return {};
}

// Chromium refuses to run as root inside its sandbox, and without a display it has no GPU.
void setEngineFlags()
{
#ifdef Q_OS_UNIX
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if ((headless || geteuid() == 0) && !flags.contains("--disable-gpu")) {
        flags += flags.isEmpty() ? "--disable-gpu" : " --disable-gpu";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
#endif
}

QPluginLoader *g_loader = nullptr;
BrowserEngine *g_engine = nullptr;

BrowserEngine *loadEngine()
{
    if (g_engine) return g_engine;
    const QString path = findModule();
    if (path.isEmpty())
        throw Failure(
            QStringLiteral("找不到网页模块 %1（应在程序所在的文件夹里）。").arg(kModuleName));
    setEngineFlags();
    // Never unloaded: the engine's processes and profile live until the program ends.
    if (!g_loader) g_loader = new QPluginLoader(path, QCoreApplication::instance());
    g_engine = qobject_cast<BrowserEngine *>(g_loader->instance());
    if (!g_engine)
        throw Failure(
            QStringLiteral("网页模块 %1 无法加载：%2").arg(path, g_loader->errorString()));
    return g_engine;
}

} // namespace

void prepareBrowserEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

std::unique_ptr<BrowserControl> createBrowserControl(QWidget *parent)
{
    return std::unique_ptr<BrowserControl>(loadEngine()->createControl(parent));
}

bool browserModuleLoaded()
{
    return g_engine != nullptr;
}

void placeBelowBar(QWidget *window, QWidget *bar, int barHeight, BrowserControl &browser)
{
    if (!window->isMaximized()) return;
    const int w = window->width();
    const int h = window->height();
    bar->setGeometry(bar->x(), bar->y(), w, barHeight);
    browser.setPlace(QRect(0, barHeight, w, h - barHeight));
}

} // namespace site
