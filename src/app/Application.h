#pragma once

#include <QApplication>
#include <memory>

namespace site {

// What the program does before its application object: the media back end chosen and the
// browser engine's settings made (Qt reads both when it starts), and the font configuration read
// on a thread of its own meanwhile. The client, the benchmarks and the screenshot tool all start
// through here, so that a benchmark measures the client's own start.
void beforeApplication();

// The client's application object, beforeApplication() done first if it was not. argc must
// outlive the object.
std::unique_ptr<QApplication> makeApplication(int &argc, char **argv);

} // namespace site
