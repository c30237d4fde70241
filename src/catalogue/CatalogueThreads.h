#pragma once

#include <functional>

namespace site {

// Threads of the catalogue's own (the lists being read). Each runs work until it ends; stop
// asks it to end soon, from any thread, and stopping tells whether that was asked. Every such
// thread is asked to stop and joined when the application object goes, at the latest, so that
// none outlives the database drivers.
void startCatalogueThread(std::function<void()> work, std::function<void()> stop,
                          std::function<bool()> stopping);
// Waits for the threads that were asked to stop (their lists gone with their windows).
void joinStoppedCatalogueThreads();
// Asks every such thread to stop and waits until all have ended.
void joinCatalogueThreads();

} // namespace site
