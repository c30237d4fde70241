#pragma once

namespace site {

// Reads the system's font configuration on a thread of its own while the program starts, so that
// the first window finds it ready. Call first thing in main, before the application object.
void startFontWarmUp();

// Waits for that, then gives the application a Chinese interface family by name when one is
// installed: the windows' Chinese captions then need no search through fallback fonts. Runs
// once; later calls do nothing.
void chooseInterfaceFont();

} // namespace site
