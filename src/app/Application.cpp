/*
 * Runs the steps Qt needs before its application object exists, then builds that object; g_before
 * is a plain flag, so call both functions from one thread.
 */
#include "app/Application.h"

#include "app/Client.h"
#include "app/Fonts.h"
#include "platform/BrowserControl.h"

namespace site {

namespace {

bool g_before = false;

} // namespace

void beforeApplication()
{
    if (g_before) return;
    g_before = true;
    startFontWarmUp();
    chooseMediaBackend();
    prepareBrowserEngine();
}

std::unique_ptr<QApplication> makeApplication(int &argc, char **argv)
{
    beforeApplication();
    auto app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("siteclient"));
    return app;
}

} // namespace site
