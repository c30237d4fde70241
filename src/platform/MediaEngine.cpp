#include "platform/MediaEngine.h"

#include "platform/Failure.h"
#include "platform/Modules.h"

namespace site {

namespace {

MediaEngine *g_engine = nullptr;
bool g_warmed = false;

} // namespace

std::unique_ptr<MediaBackend> createMediaBackend(QWidget *parent, MediaEvents &events)
{
    if (!g_engine)
        g_engine = qobject_cast<MediaEngine *>(loadModule(
            QStringLiteral("siteclient_media"), QStringLiteral("媒体模块"), SITE_MEDIA_ENGINE_IID));
    return g_engine->createBackend(parent, events);
}

bool mediaModuleLoaded()
{
    return g_engine != nullptr;
}

void warmMediaEngine()
{
    if (g_warmed) return;
    g_warmed = true;
    try {
        if (!g_engine)
            g_engine = qobject_cast<MediaEngine *>(loadModule(QStringLiteral("siteclient_media"),
                                                              QStringLiteral("媒体模块"),
                                                              SITE_MEDIA_ENGINE_IID));
    } catch (const Failure &) {
        // Told when a title is played.
        return;
    }
    if (g_engine) g_engine->prepare();
}

} // namespace site
