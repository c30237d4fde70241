#include "platform/MediaEngine.h"

#include "platform/Failure.h"
#include "platform/Modules.h"

namespace site {

namespace {

MediaEngine *g_engine = nullptr;
bool g_warmed = false;

// The module's engine, loaded the first time. Throws Failure when it cannot load.
MediaEngine &engine()
{
    if (!g_engine)
        g_engine = qobject_cast<MediaEngine *>(loadModule(
            QStringLiteral("siteclient_media"), QStringLiteral("媒体模块"), SITE_MEDIA_ENGINE_IID));
    return *g_engine;
}

} // namespace

std::unique_ptr<MediaBackend> createMediaBackend(QWidget *parent, MediaEvents &events)
{
    return engine().createBackend(parent, events);
}

bool mediaModuleLoaded()
{
    return g_engine != nullptr;
}

bool mediaEngineWarm()
{
    return g_engine && g_warmed && g_engine->isPrepared();
}

void warmMediaEngine()
{
    if (g_warmed) return;
    g_warmed = true;
    MediaEngine *warmed = nullptr;
    try {
        warmed = &engine();
    } catch (const Failure &) {
        // Told when a title is played.
        return;
    }
    warmed->prepare();
}

} // namespace site
