// The floor for the start-up benchmark: a bare Qt window program (QApplication and one QWidget
// of the TV player's size) that ends as soon as the window is shown and painted. Prints
// "ready_ns" as the start-up client does.
//
// With --text it is about the least window that shows the client's kind of text: the same window
// holding one table of 30 rows of Chinese titles and dates in the client's interface font,
// without headers (Qt measures header captions in a second, bold face), with the font
// configuration read on a second thread as the client does. Not a target, a yardstick: it shows
// what text alone costs against the bare window.
#include "BenchSupport.h"
#include "app/Fonts.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <thread>

#if __has_include(<fontconfig/fontconfig.h>)
#include <fontconfig/fontconfig.h>
#define FLOOR_FONTCONFIG 1
#endif

namespace {

void addTextTable(QWidget *window)
{
    QFont font = QApplication::font();
    font.setFamilies(site::interfaceFontFamilies());
    QApplication::setFont(font);
    const QString places[] = {QStringLiteral("西湖"), QStringLiteral("泰山"),
                              QStringLiteral("丽江"), QStringLiteral("黄山"),
                              QStringLiteral("敦煌"), QStringLiteral("长城")};
    const QString scenes[] = {QStringLiteral("春景"), QStringLiteral("纪实"),
                              QStringLiteral("日出"), QStringLiteral("夜色"),
                              QStringLiteral("漫步")};
    auto *table = new QTableWidget(30, 2, window);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    for (int r = 0; r < 30; ++r) {
        table->setItem(r, 0, new QTableWidgetItem(places[r % 6] + scenes[r % 5]));
        table->setItem(
            r, 1,
            new QTableWidgetItem(
                QStringLiteral("2024-05-%1 21:30:00").arg(1 + r % 28, 2, 10, QLatin1Char('0'))));
    }
    table->setGeometry(560, 5, 450, 520);
}

} // namespace

int main(int argc, char *argv[])
{
    const qint64 mainNs = site::bench::monotonicNs();
    const qint64 t0 = qEnvironmentVariableIsSet("BENCH_T0_NS")
                          ? qEnvironmentVariable("BENCH_T0_NS").toLongLong()
                          : mainNs;
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    std::thread fontConfig;
#ifdef FLOOR_FONTCONFIG
    if (text) fontConfig = std::thread([] { FcInit(); });
#endif
    QApplication app(argc, argv);
    QWidget window;
    // The TV player's size: 17325 x 9075 twips at 96 dots per inch.
    window.resize(1155, 605);
    if (fontConfig.joinable()) fontConfig.join();
    if (text) addTextTable(&window);
    int result = 1;
    site::bench::afterFirstPaint(&window, [&] {
        std::printf("ready_ns %lld\n", static_cast<long long>(site::bench::monotonicNs() - t0));
        std::printf("main_ns %lld\n", static_cast<long long>(mainNs - t0));
        std::printf("rss_kb %lld\n", static_cast<long long>(site::bench::statusKb("VmRSS")));
        result = 0;
        QApplication::exit(0);
    });
    window.show();
    QTimer::singleShot(10000, &app, [] {
        std::fprintf(stderr, "the window was not painted within 10 s\n");
        QApplication::exit(1);
    });
    QApplication::exec();
    std::fflush(stdout);
    return result;
}
