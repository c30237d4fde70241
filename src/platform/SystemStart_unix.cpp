#include "platform/SystemStart.h"

#include <QtGlobal>

#include <termios.h>
#include <unistd.h>

#if __has_include(<fontconfig/fontconfig.h>)
#include <fontconfig/fontconfig.h>
#define SITE_FONTCONFIG 1
#endif

namespace site {

QStringList programArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void chooseMediaBackend()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

std::function<void()> fontWarmUp()
{
#ifdef SITE_FONTCONFIG
    // Parsing the configuration and the font caches is most of the first text's cost; Qt reuses
    // the configuration once it is loaded.
    return [] { FcInit(); };
#else
    return {};
#endif
}

struct EchoOff::Saved
{
    int fd;
    termios mode;
};

EchoOff::EchoOff(std::FILE *input)
{
    const int fd = fileno(input);
    termios saved{};
    if (!isatty(fd) || tcgetattr(fd, &saved) != 0) return;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (tcsetattr(fd, TCSAFLUSH, &quiet) == 0) m_saved.reset(new Saved{fd, saved});
}

EchoOff::~EchoOff()
{
    if (m_saved) tcsetattr(m_saved->fd, TCSAFLUSH, &m_saved->mode);
}

} // namespace site
