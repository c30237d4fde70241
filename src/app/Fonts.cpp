/*
 * Runs the font warm-up on one global thread and later sets the interface font.
 * chooseInterfaceFont() joins that thread before it touches any font, and WarmUp's destructor
 * joins it if nobody did, since destroying a joinable std::thread ends the program.
 */
#include "app/Fonts.h"

#include "platform/SystemStart.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <thread>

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
    if (g_warmUp.thread.joinable()) return;
    if (std::function<void()> work = fontWarmUp()) g_warmUp.thread = std::thread(std::move(work));
}

void chooseInterfaceFont()
{
    if (g_warmUp.thread.joinable()) g_warmUp.thread.join();
    // g_chosen is set only once a QApplication exists, so an earlier call does not use up the
    // single run.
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
