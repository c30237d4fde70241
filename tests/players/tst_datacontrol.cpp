/*
 * Tests a record-set control with a cursor over an SQLite article list, and the grid that displays
 * it. Each test fills a catalogue of its own, gives the control a connection string and a
 * statement, calls refresh and then waits, because rows, callbacks and failures come through the
 * event loop after refresh has returned. Cursor moves and field reads then act on the rows loaded
 * so far, and later batches have to be waited for in the same way. The grid shares the control's
 * model and current row, so its tests check both directions between selection and cursor.
 */
#include "catalogue/ConnectionString.h"
#include "catalogue/EmbeddedFiles.h"
#include "platform/Failure.h"
#include "players/DataControl.h"
#include "players/DataGrid.h"
#include "support/Fixtures.h"
#include "support/Lists.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

using namespace site;
using namespace site::test;

namespace {

// A statement that never ends by itself: it walks an endless sequence and keeps no row.
const QString kEndless = QStringLiteral(
    "with recursive n(x) as (select 1 union all select x + 1 from n) select x from n where x < 0");

} // namespace

// Qt Test runs the private slots in the order they are declared; the static helpers stand outside
// that section, so they are not run as tests. The class keeps no data members, so no test relies
// on one before it.
class TestDataControl : public QObject
{
    Q_OBJECT

    static QString cs()
    {
        return catalogueConnectionString(QStringLiteral("127.0.0.1"), QString());
    }

    // Titles count from 0 while articleid counts from 1, so articleid 1 is 视频0 and a title's
    // number equals its row in an ascending list. Row 1 gets a null last value, which the null
    // check on authorname relies on. The seconds wrap at 60 to stay a valid time: row 61 gets
    // 00:00:01.
    static void fill(CatalogueFixture &f, int rows)
    {
        // One transaction around all the inserts; otherwise SQLite would commit each row by
        // itself, which is slow for the tests that need a thousand or more.
        f.exec(QStringLiteral("begin"));
        for (int i = 0; i < rows; ++i)
            f.addArticle(QStringLiteral("视频%1").arg(i), QStringLiteral("v%1.mp4").arg(i),
                         QStringLiteral("http://127.0.0.1:6818"),
                         QStringLiteral("2026-01-01 00:00:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                         i == 1 ? QVariant() : QVariant(QStringLiteral("%1MB").arg(i)));
        f.exec(QStringLiteral("commit"));
    }

    // Refreshes and waits for the rows; the failure, if any.
    static QString refreshAndWait(DataControl &dc, const QString &sql,
                                  const QVariantList &params = {})
    {
        QString failure;
        dc.setRecordSource(sql, params);
        DataControl::Steps steps;
        steps.failed = [&failure](const QString &why) { failure = why; };
        dc.refresh(steps);
        // A timeout gives a non-empty text of its own, so a caller comparing with an empty string
        // fails on it as on a real error.
        if (!waitForList(dc)) return QStringLiteral("the list never came");
        return failure;
    }

private slots:
    void walksTheRecordSet()
    {
        CatalogueFixture f;
        fill(f, 3);
        DataControl dc(CatalogueBackend{true, f.folder()});
        // Attached before the first refresh, so it checks the model's signals and indexes while
        // the rows arrive and reports a broken rule as a test failure.
        QAbstractItemModelTester tester(dc.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        dc.setConnectionString(cs());
        QCOMPARE(refreshAndWait(dc, QStringLiteral("select * from article order by articleid")),
                 QString());

        QVERIFY(!dc.eof());
        // The column is asked for in capitals here and in lower case below: names match whatever
        // their case.
        QCOMPARE(dc.field(QStringLiteral("TITLE")).toString(), QStringLiteral("视频0"));
        dc.moveNext();
        QVERIFY(dc.field(QStringLiteral("authorname")).isNull()); // null-aware
        QVERIFY(dc.field(QStringLiteral("title")).isValid());
        // A null value comes back as a null variant, but a column the statement does not return is
        // an error and throws.
        QVERIFY_THROWS_EXCEPTION(Failure, dc.field(QStringLiteral("nosuchcolumn")));
        dc.moveNext();
        dc.moveNext(); // past the last row
        QVERIFY(dc.eof());
        // The column exists, but past the last row there is no record to read it from, so this
        // throws too.
        QVERIFY_THROWS_EXCEPTION(Failure, dc.field(QStringLiteral("title")));
        dc.moveNext(); // stays at the end
        QVERIFY(dc.eof());
        dc.moveFirst();
        QCOMPARE(dc.field(QStringLiteral("title")).toString(), QStringLiteral("视频0"));
        dc.setCurrentRow(2);
        QCOMPARE(dc.field(QStringLiteral("title")).toString(), QStringLiteral("视频2"));
    }

    void emptyListHasNoCurrentRow()
    {
        CatalogueFixture f;
        DataControl dc(CatalogueBackend{true, f.folder()});
        dc.setConnectionString(cs());
        // The fixture has no articles, and 42 is bound to the question mark. An empty result is a
        // success: no failure text, only an empty list.
        QCOMPARE(
            refreshAndWait(dc, QStringLiteral("select * from article where classid = ?"), {42}),
            QString());
        QVERIFY(dc.eof());
        QVERIFY(dc.isEmpty());
        // Neither move may make a row current when there is none.
        dc.moveFirst();
        dc.moveNext();
        QVERIFY(dc.eof());
    }

    // The refresh returns at once and the list shown before stays; the new rows come through
    // the event loop, the bind step first, then refreshed with the first row current, then the
    // rest of the handler.
    void rowsArriveAfterTheRefreshReturns()
    {
        CatalogueFixture f;
        fill(f, 3);
        DataControl dc(CatalogueBackend{true, f.folder()});
        dc.setConnectionString(cs());
        QCOMPARE(refreshAndWait(dc, QStringLiteral("select * from article where articleid = 1")),
                 QString());
        QCOMPARE(dc.model()->rowCount(), 1);

        QStringList order;
        QSignalSpy refreshed(&dc, &DataControl::refreshed);
        QObject::connect(&dc, &DataControl::refreshed, &dc,
                         [&] { order << QStringLiteral("refreshed %1").arg(dc.currentRow()); });
        // Descending order puts 视频2 first, so the first title tells the new list from the old one,
        // which showed 视频0.
        dc.setRecordSource(QStringLiteral("select * from article order by articleid desc"));
        DataControl::Steps steps;
        // Records the row count at the moment of the call: 3 shows that the new rows are already
        // in the model when columns are bound.
        steps.bind = [&] { order << QStringLiteral("bind %1").arg(dc.model()->rowCount()); };
        steps.shown = [&] { order << QStringLiteral("shown"); };
        dc.refresh(steps);
        // Nothing has run the event loop since refresh, so the old single row must still be
        // readable and no step may have run.
        QVERIFY(dc.loading());
        QCOMPARE(dc.model()->rowCount(), 1);
        QCOMPARE(dc.field(QStringLiteral("title")).toString(), QStringLiteral("视频0"));
        QVERIFY(order.isEmpty());

        QVERIFY(refreshed.wait(kListWaitMs));
        // Compared with no further wait after the signal, so the shown step has to have run by the
        // time the wait ends.
        QCOMPARE(order, (QStringList{QStringLiteral("bind 3"), QStringLiteral("refreshed 0"),
                                     QStringLiteral("shown")}));
        QVERIFY(!dc.loading());
        QCOMPARE(dc.field(QStringLiteral("title")).toString(), QStringLiteral("视频2"));
    }

    void fetchesLazily()
    {
        CatalogueFixture f;
        fill(f, 1000);
        DataControl dc(CatalogueBackend{true, f.folder()});
        dc.setConnectionString(cs());
        QCOMPARE(refreshAndWait(dc, QStringLiteral("select * from article order by articleid")),
                 QString());
        // The batch size is not assumed, only that it is smaller than the list; the checks below
        // work from whatever count arrived.
        const int fetched = dc.model()->rowCount();
        QVERIFY2(fetched < 1000, "the whole list was read to show its first rows");
        QVERIFY(dc.model()->canFetchMore());
        dc.setCurrentRow(fetched - 1);
        // The next rows are read ahead, off the interface thread; the cursor waits for them.
        QTRY_VERIFY_WITH_TIMEOUT(!dc.waitsForNextRow(), kListWaitMs);
        dc.moveNext(); // crosses into rows not shown before
        QVERIFY(!dc.eof());
        // Rows 0 to fetched - 1 were loaded, so the row just entered has the index fetched, and
        // its title has the same number.
        QCOMPARE(dc.field(QStringLiteral("title")).toString(),
                 QStringLiteral("视频%1").arg(fetched));
        QVERIFY(dc.model()->rowCount() < 1000);

        // To the end, a batch at a time: every row once, in order, then past the end.
        int seen = dc.currentRow();
        for (;;) {
            QTRY_VERIFY_WITH_TIMEOUT(!dc.waitsForNextRow(), kListWaitMs);
            dc.moveNext();
            // The end is tested before counting, so seen stays on the last real row: 999 for 1000
            // rows counted from 0.
            if (dc.eof()) break;
            ++seen;
            QCOMPARE(dc.field(QStringLiteral("title")).toString(),
                     QStringLiteral("视频%1").arg(seen));
        }
        QCOMPARE(seen, 999);
        QCOMPARE(dc.model()->rowCount(), 1000);
        QVERIFY(!dc.model()->canFetchMore());
    }

    void failedRefreshKeepsTheListShown()
    {
        CatalogueFixture f;
        fill(f, 2);
        DataControl dc(CatalogueBackend{true, f.folder()});
        dc.setConnectionString(cs());
        QCOMPARE(refreshAndWait(dc, QStringLiteral("select * from article")), QString());
        QSignalSpy refreshed(&dc, &DataControl::refreshed);
        const QString failure = refreshAndWait(dc, QStringLiteral("select * from nosuchtable"));
        QVERIFY2(failure.startsWith(QStringLiteral("数据库语句出错：")), qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("nosuchtable")), qPrintable(failure));
        // No refreshed signal on failure, so whatever listens to it keeps matching the rows still
        // shown.
        QCOMPARE(refreshed.count(), 0);
        QCOMPARE(dc.model()->rowCount(), 2);
        QCOMPARE(dc.field(QStringLiteral("title")).toString(), QStringLiteral("视频0"));

#ifdef Q_OS_WIN
        QSKIP("Windows refuses to delete or replace a database file while it is open");
#endif
        QFile::remove(f.path());
        QVERIFY(!refreshAndWait(dc, QStringLiteral("select * from article")).isEmpty());
        QCOMPARE(dc.model()->rowCount(), 2);
        // SQLite by default creates a missing file when opening it; a refresh must report the
        // missing catalogue and not leave an empty one in its place.
        QVERIFY(!QFile::exists(f.path()));
    }

    // A newer refresh supersedes one whose statement still runs: the older is stopped, none of
    // its steps runs, and the newer's rows are shown.
    void newerRefreshSupersedesOneStillRunning()
    {
        CatalogueFixture f;
        fill(f, 3);
        {
            // The probe lives in its own block so that its connection is closed before the holders
            // of the file are counted.
            Connection probe;
            probe.open(cs(), CatalogueBackend{true, f.folder()});
            if (!probe.interrupter())
                QSKIP("this build's SQLite driver offers no interrupt: a statement that never ends "
                      "would run on");
        }
        // Starting from zero holders, a count of 1 further down can only be the endless
        // statement's connection.
        QTRY_COMPARE(EmbeddedFiles::holders(f.path()), 0);
        DataControl dc(CatalogueBackend{true, f.folder()});
        dc.setConnectionString(cs());
        QStringList steps;
        dc.setRecordSource(kEndless);
        dc.refresh({[&] { steps << QStringLiteral("old bind"); },
                    [&] { steps << QStringLiteral("old shown"); },
                    [&](const QString &why) { steps << QStringLiteral("old failed ") + why; }});
        // The endless statement runs on its own thread, holding the file, while this one goes on.
        QTRY_COMPARE_WITH_TIMEOUT(EmbeddedFiles::holders(f.path()), 1, kListWaitMs);
        QVERIFY(dc.loading());

        dc.setRecordSource(QStringLiteral("select * from article order by articleid"));
        dc.refresh({[&] { steps << QStringLiteral("new bind"); },
                    [&] { steps << QStringLiteral("new shown"); },
                    [&](const QString &why) { steps << QStringLiteral("new failed ") + why; }});
        QVERIFY(waitForList(dc));
        QCOMPARE(steps, (QStringList{QStringLiteral("new bind"), QStringLiteral("new shown")}));
        QCOMPARE(dc.model()->rowCount(), 3);
        // The endless statement was stopped: every connection to the file is closed again (the
        // new list was read to its end).
        QTRY_COMPARE_WITH_TIMEOUT(EmbeddedFiles::holders(f.path()), 0, kListWaitMs);
        // Checked again once the old connection has gone, in case one of the superseded steps ran
        // late.
        QCOMPARE(steps.size(), 2);
    }

    void gridShowsBoundColumnsAndFollowsTheCursor()
    {
        CatalogueFixture f;
        fill(f, 3);
        DataControl dc(CatalogueBackend{true, f.folder()});
        DataGrid grid(QStringLiteral("DataGrid1"),
                      {QStringLiteral("名称"), QStringLiteral("时间")});
        grid.setDataSource(&dc);
        dc.setConnectionString(cs());
        dc.setRecordSource(QStringLiteral("select * from article order by articleid"));
        // The columns are bound in the bind step, when the new list's fields are known and before
        // the control announces the refresh.
        dc.refresh({[&] {
                        grid.setDataField(0, QStringLiteral("title"));
                        grid.setDataField(1, QStringLiteral("UpdateTime"));
                    },
                    {},
                    {}});
        QVERIFY(waitForList(dc));
        grid.setColumnWidthTwips(1, 1600);

        const int title = grid.modelColumn(0);
        const int time = grid.modelColumn(1);
        QVERIFY(title >= 0 && time >= 0);
        // The model keeps the statement's column order, so the bound fields are found by logical
        // index and must be displayed in the grid's own order.
        QCOMPARE(grid.horizontalHeader()->visualIndex(title), 0);
        QCOMPARE(grid.horizontalHeader()->visualIndex(time), 1);
        QCOMPARE(dc.model()->headerData(title, Qt::Horizontal).toString(), QStringLiteral("名称"));
        // 15 twips to a pixel, in whole numbers: 1600 / 15 gives 106.
        QCOMPARE(grid.columnWidth(time), 1600 / 15);
        int visible = 0;
        // select * returns more columns than the two bound; the others must be hidden.
        for (int c = 0; c < dc.model()->columnCount(); ++c)
            visible += grid.isColumnHidden(c) ? 0 : 1;
        QCOMPARE(visible, 2);
        // The first row is current, and selected in the grid.
        QCOMPARE(dc.currentRow(), 0);
        // With nothing selected, value(0) gives an invalid index whose row is -1, so the
        // comparison fails cleanly.
        QCOMPARE(grid.selectionModel()->selectedRows().value(0).row(), 0);

        // A click on a row makes it current; moving the cursor moves the selection.
        grid.setCurrentIndex(dc.model()->index(2, title));
        QCOMPARE(dc.currentRow(), 2);
        dc.moveFirst();
        QCOMPARE(grid.selectionModel()->selectedRows().value(0).row(), 0);
    }

    // The row-number header is sized from its first and last labels: it still fits the widest
    // number, and widens as fetching adds digits.
    void rowNumbersFitAsRowsArrive()
    {
        CatalogueFixture f;
        // Enough rows for the labels to grow from at most three digits in the first batch to four
        // at 1200.
        fill(f, 1200);
        DataControl dc(CatalogueBackend{true, f.folder()});
        DataGrid grid(QStringLiteral("DataGrid1"), {QStringLiteral("名称")});
        grid.setDataSource(&dc);
        grid.setDataField(0, QStringLiteral("title"));
        dc.setConnectionString(cs());
        QCOMPARE(refreshAndWait(dc, QStringLiteral("select * from article order by articleid")),
                 QString());
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        QHeaderView *rows = grid.verticalHeader();
        const auto fits = [rows](int number) {
            return rows->width() >= rows->fontMetrics().horizontalAdvance(QString::number(number));
        };
        const int fetched = dc.model()->rowCount();
        QVERIFY(fetched < 1000);
        QVERIFY(fits(fetched));
        const int before = rows->width();

        // Asked for more as the view would, the rows come a batch at a time.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Evaluated again on each poll: it asks for a batch when one can be fetched, then
                // reports whether the list is complete.
                if (dc.model()->canFetchMore()) dc.model()->fetchMore();
                return !dc.model()->canFetchMore();
            }(),
            kListWaitMs);
        QCOMPARE(dc.model()->rowCount(), 1200);
        // Polled, so the header may take its new width after the last rows are in.
        QTRY_VERIFY(rows->width() > before);
        QVERIFY(fits(1200));
    }
};

// Makes the application object that the grid widget needs. The moc include below is required
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestDataControl)
#include "tst_datacontrol.moc"
