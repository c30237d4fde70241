#pragma once

#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>

namespace site {

// What the program does differently on each system as it starts (SystemStart_unix.cpp,
// SystemStart_win.cpp).

// The program's arguments as text: on Windows from the wide command line (the char arguments
// are in the ANSI code page and lose what it cannot hold), elsewhere as the system gives them.
QStringList programArguments(int argc, char **argv);

// Qt 6.4 aborts when the chosen media backend cannot load; chooses one that plays headless:
// GStreamer's on Linux (unlike 6.4's FFmpeg backend it plays without a sound device), while
// Windows has Media Foundation's, which Qt takes on its own. A backend set in QT_MEDIA_BACKEND
// stays.
void chooseMediaBackend();

// The work that loads the system's font configuration ahead of the first text, where that costs
// (fontconfig parses its configuration and caches); nothing where it does not.
std::function<void()> fontWarmUp();

// Turns echo off on the terminal of input for as long as it lives; nothing when input is no
// terminal.
class EchoOff
{
public:
    explicit EchoOff(std::FILE *input);
    ~EchoOff();
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;
    bool active() const { return m_saved != nullptr; }

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};

} // namespace site
