#pragma once

#include <QStringList>

namespace site {

// The usual Chinese interface families of Windows and Linux, in that order. Header-only, so that
// the start-up benchmark's text floor uses the same list without linking the client.
inline QStringList interfaceFontFamilies()
{
    return {QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei")};
}

// Reads the system's font configuration on a thread of its own while the program starts, so that
// the first window finds it ready. Call first thing in main, before the application object.
void startFontWarmUp();

// Waits for that, then gives the application a Chinese interface family by name when one is
// installed: the windows' Chinese captions then need no search through fallback fonts. Runs
// once; later calls do nothing.
void chooseInterfaceFont();

} // namespace site
