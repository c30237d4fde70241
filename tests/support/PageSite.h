#pragma once

#include "support/Fixtures.h"
#include "support/PageServer.h"

#include <QApplication>
#include <QTest>
#include <functional>

namespace site::test {

// A catalogue, a context on it with every window registered and a loopback web server that
// stands for every host the page windows open: the site host, the TV server, the media base and
// the status page base.
struct PageSite
{
    PageSite();

    // The paths of the requests, percent-encoding undone.
    QStringList requests() const;
    // Waits until the server has seen that request target.
    bool waitForRequest(const QString &target, int timeoutMs = 20000);

    CatalogueFixture cat;
    PageServer server;
    TestContext t{cat.folder()};
};

// Where a page's view takes the user's clicks and keys.
QWidget *pageInput(QWidget *view);

// Clicks at pos in a page's view until seen() holds: the engine drops input until it has shown
// the page's first frame. For a spot whose click changes nothing but what seen() reads.
bool clickUntil(QWidget *view, const QPoint &pos, const std::function<bool()> &seen,
                int timeoutMs = 20000);

// The path of the file that holds the Qt WebEngine library, when it is mapped in this process.
QString mappedWebEngine();

} // namespace site::test

// A test program whose windows host the browser engine: it is prepared before the application.
#define SITE_BROWSER_TEST_MAIN(TestObject)                                                         \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        site::prepareBrowserEngine();                                                              \
        QApplication app(argc, argv);                                                              \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
