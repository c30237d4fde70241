// Opens named windows of the client on the demo site and saves a picture of each:
//
//   siteclient-shots [--drive-c DIR] --config FILE --out DIR [--yes] NAME[:BUTTON]...
//
// NAME is a window name of the registry (music, sys, frpc, ...); "music" is shown playing its
// first entry. NAME:BUTTON also clicks the window's button of that name before the picture, as
// a user would (sys:Command1 saves the settings). A name this build does not have is skipped
// with a note. Message boxes are printed instead of shown, so nothing waits for a click; a
// question is answered Cancel, or OK with --yes. scripts/screenshots.sh runs it.

#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/SiteWindow.h"
#include "app/Application.h"
#include "app/Client.h"
#include "app/Startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

class PrintedDialogs : public site::Dialogs
{
public:
    explicit PrintedDialogs(bool yes) : m_yes(yes) {}
    void message(const QString &text, const QString &) override { print(text); }
    Answer question(const QString &text, const QString &) override
    {
        print(text);
        return m_yes ? Answer::Ok : Answer::Cancel;
    }
    std::optional<QString> input(const QString &prompt, const QString &, bool) override
    {
        print(prompt);
        return std::nullopt;
    }

private:
    bool m_yes;
    static void print(const QString &text)
    {
        std::fprintf(stderr, "siteclient-shots: message: %s\n", qPrintable(text));
    }
};

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// What is on the screen where the window is (the video too), or the widget's own drawing.
QPixmap picture(QWidget *w)
{
    QPixmap p;
    if (QScreen *s = w->screen()) p = s->grabWindow(w->winId());
    return p.isNull() ? w->grab() : p;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<QApplication> app = site::makeApplication(argc, argv);
    QStringList names;
    QString out = QStringLiteral("docs");
    QStringList passed = {QStringLiteral("siteclient")};
    bool yes = false;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--out") && i + 1 < args.size())
            out = args.at(++i);
        else if (args.at(i) == QLatin1String("--yes"))
            yes = true;
        else if ((args.at(i) == QLatin1String("--drive-c") ||
                  args.at(i) == QLatin1String("--config")) &&
                 i + 1 < args.size()) {
            passed << args.at(i) << args.at(i + 1);
            ++i;
        } else
            names << args.at(i);
    }
    QString error;
    const auto parsed = site::parseCommandLine(passed, &error);
    if (!parsed || names.isEmpty()) {
        std::fprintf(stderr,
                     "usage: siteclient-shots [--drive-c DIR] --config FILE --out DIR [--yes] "
                     "NAME[:BUTTON]...\n%s\n",
                     qPrintable(error));
        return 2;
    }
    std::unique_ptr<site::Client> client;
    try {
        client = site::makeClient(*parsed, std::make_unique<PrintedDialogs>(yes));
    } catch (const site::Failure &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    site::AppContext &ctx = *client->ctx;
    site::runMain(ctx);
    settle(1500);
    QDir().mkpath(out);
    int saved = 0;
    for (const QString &step : std::as_const(names)) {
        const QString name = step.section(QLatin1Char(':'), 0, 0);
        const QString button = step.section(QLatin1Char(':'), 1);
        if (!ctx.windows.has(name)) {
            std::printf("siteclient-shots: %s: this build has no such window, skipped\n",
                        qPrintable(name));
            continue;
        }
        site::SiteWindow *w = nullptr;
        try {
            w = ctx.windows.show(name);
        } catch (const site::Failure &e) {
            std::fprintf(stderr, "siteclient-shots: %s: %s\n", qPrintable(name),
                         qPrintable(e.message()));
        }
        if (!w) continue;
        w->raise();
        w->activateWindow();
        if (name == QLatin1String("music")) {
            if (auto *play = w->findChild<QAbstractButton *>(QStringLiteral("Command1")))
                play->click();
            settle(3000);
        } else {
            settle(1000);
        }
        if (!button.isEmpty()) {
            auto *b = w->findChild<QAbstractButton *>(button);
            if (!b) {
                std::fprintf(stderr, "siteclient-shots: %s: no button %s\n", qPrintable(name),
                             qPrintable(button));
                continue;
            }
            std::printf("siteclient-shots: %s: clicking %s\n", qPrintable(name),
                        qPrintable(button));
            b->click();
            settle(1000);
        }
        const QString file = QDir(out).filePath(name + QStringLiteral(".png"));
        if (picture(w).save(file)) {
            std::printf("siteclient-shots: %s\n", qPrintable(file));
            ++saved;
        }
    }
    ctx.windows.closeAll();
    return saved > 0 ? 0 : 1;
}
