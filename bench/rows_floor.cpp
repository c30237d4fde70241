// The floor under a list of the player windows: a bare Qt program that opens the same SQLite
// file, runs the same statement into a QSqlQueryModel and paints a QTableView with its first
// rows. It links Qt Widgets and Qt SQL only.
//
//   bench_rows_floor FILE STATEMENT [RUNS]
//
// The window is shown and painted empty, and the file opened, first; then each run gives the
// view a new model of the statement and prints "floor_ms MS", from the statement's start until
// the view has painted its rows, as the client's figure runs from the click.
#include "BenchSupport.h"

#include <QApplication>
#include <QEvent>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <cstdio>

using namespace site::bench;

namespace {

// Waits for the widget's next paint.
struct PaintWatch : QObject
{
    qint64 paintedNs = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && paintedNs == 0) paintedNs = monotonicNs();
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_rows_floor FILE STATEMENT [RUNS]\n");
        return 2;
    }
    const int runs = args.size() > 3 ? args.at(3).toInt() : 5;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(args.at(1));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(args.at(1)),
                     qPrintable(db.lastError().text()));
        return 1;
    }
    QTableView view;
    view.resize(800, 600);
    view.show();
    spin(200);
    for (int i = 0; i < runs; ++i) {
        PaintWatch watch;
        view.viewport()->installEventFilter(&watch);
        const qint64 t0 = monotonicNs();
        auto *model = new QSqlQueryModel(&view);
        model->setQuery(QSqlQuery(args.at(2), db));
        if (model->lastError().isValid()) {
            std::fprintf(stderr, "%s\n", qPrintable(model->lastError().text()));
            return 1;
        }
        QAbstractItemModel *old = view.model();
        view.setModel(model);
        delete old;
        while (watch.paintedNs == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        view.viewport()->removeEventFilter(&watch);
        if (model->rowCount() == 0) {
            std::fprintf(stderr, "the statement gave no rows\n");
            return 1;
        }
        std::printf("floor_ms %.3f\n", (watch.paintedNs - t0) / 1e6);
        std::fflush(stdout);
        spin(100);
    }
    return 0;
}
