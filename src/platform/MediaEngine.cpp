#include "platform/MediaEngine.h"

#include "platform/Modules.h"

namespace site {

namespace {

MediaEngine *g_engine = nullptr;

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

} // namespace site
