#include "app/Fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <thread>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && __has_include(<fontconfig/fontconfig.h>)
#include <fontconfig/fontconfig.h>
#define SITE_FONTCONFIG 1
#endif

namespace site {

namespace {

// Joined at the latest when the program ends, whichever way it ends.
struct WarmUp
{
    std::thread thread;
    ~WarmUp()
    {
        if (thread.joinable()) thread.join();
    }
};

WarmUp g_warmUp;
bool g_chosen = false;

} // namespace

void startFontWarmUp()
{
#ifdef SITE_FONTCONFIG
    // Parsing the configuration and the font caches is most of the first text's cost; Qt reuses
    // the configuration once it is loaded.
    if (!g_warmUp.thread.joinable()) g_warmUp.thread = std::thread([] { FcInit(); });
#endif
}

void chooseInterfaceFont()
{
    if (g_warmUp.thread.joinable()) g_warmUp.thread.join();
    if (g_chosen || !qobject_cast<QApplication *>(QCoreApplication::instance())) return;
    g_chosen = true;
    for (const QString &family : interfaceFontFamilies()) {
        if (!QFontDatabase::hasFamily(family)) continue;
        QFont font = QApplication::font();
        font.setFamilies({family});
        QApplication::setFont(font);
        return;
    }
}

} // namespace site
