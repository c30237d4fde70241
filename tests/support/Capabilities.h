#pragma once

#include <QString>

namespace site::test {

// What this system can do for a test, found out by trying it once per test program. Each gives
// the empty text when it can, or why it cannot, for the test's QSKIP: a test that needs what the
// system lacks skips itself with that reason, whatever the test or the function is called.

// A title plays here: the real player plays the test data's short.mp3 from its file (under
// Wine it does not: no sound device, and no Direct3D device for a video).
QString whyNoTitlePlays();

// An HTML engine renders pages and runs their scripts here (under Wine: no Wine Gecko).
QString whyNoPageEngine();

// The process's memory map can be read here (/proc/self/maps), to see which libraries it
// loaded.
QString whyNoMemoryMap();

// File names are kept as given, byte for byte: a trailing blank stays and bytes that are not
// valid text make a name (Windows drops trailing blanks and names files in UTF-16).
QString whyNoUnixFileNames();

// A shell runs the tests' stand-in programs (shell scripts made executable).
QString whyNoShellScripts();

} // namespace site::test

// Skips the test function with the reason when the system lacks what it needs.
#define SITE_SKIP_UNLESS(why)                                                                     \
    do {                                                                                          \
        const QString siteWhyNot = (why);                                                         \
        if (!siteWhyNot.isEmpty()) QSKIP(qPrintable(siteWhyNot));                                 \
    } while (false)
