#include "catalogue/ConnectionString.h"
#include "platform/Failure.h"
#include "players/DataControl.h"
#include "players/DataGrid.h"
#include "support/Fixtures.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

using namespace site;
using namespace site::test;

class TestDataControl : public QObject
{
    Q_OBJECT

    static QString cs()
    {
        return catalogueConnectionString(QStringLiteral("127.0.0.1"), QString());
    }

    static void fill(CatalogueFixture &f, int rows)
    {
        f.exec(QStringLiteral("begin"));
        for (int i = 0; i < rows; ++i)
            f.addArticle(QStringLiteral("视频%1").arg(i), QStringLiteral("v%1.mp4").arg(i),
                         QStringLiteral("http://127.0.0.1:6818"),
                         QStringLiteral("2026-01-01 00:00:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                         i == 1 ? QVariant() : QVariant(QStringLiteral("%1MB").arg(i)));
        f.exec(QStringLiteral("commit"));
    }

private slots:
    void walksTheRecordSet()
    {
        CatalogueFixture f;
        fill(f, 3);
        DataControl dc(CatalogueBackend{true, f.folder()});
        QAbstractItemModelTester tester(dc.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        dc.setConnectionString(cs());
        dc.setRecordSource(QStringLiteral("select * from article order by articleid"));
        dc.refresh();

        QVERIFY(!dc.eof());
        QCOMPARE(dc.field(QStringLiteral("TITLE")).toString(), QStringLiteral("视频0"));
        dc.moveNext();
        QVERIFY(dc.field(QStringLiteral("authorname")).isNull()); // null-aware
        QVERIFY(dc.field(QStringLiteral("title")).isValid());
        QVERIFY_THROWS_EXCEPTION(Failure, dc.field(QStringLiteral("nosuchcolumn")));
        dc.moveNext();
        dc.moveNext(); // past the last row
        QVERIFY(dc.eof());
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
        dc.setRecordSource(QStringLiteral("select * from article where classid = ?"), {42});
        dc.refresh();
        QVERIFY(dc.eof());
        QVERIFY(dc.isEmpty());
        dc.moveFirst();
        dc.moveNext();
        QVERIFY(dc.eof());
    }

    void fetchesLazily()
    {
        CatalogueFixture f;
        fill(f, 1000);
        DataControl dc(CatalogueBackend{true, f.folder()});
        dc.setConnectionString(cs());
        dc.setRecordSource(QStringLiteral("select * from article order by articleid"));
        dc.refresh();
        const int fetched = dc.model()->rowCount();
        QVERIFY2(fetched < 1000, "the whole list was read to show its first rows");
        QVERIFY(dc.model()->canFetchMore());
        dc.setCurrentRow(fetched - 1);
        dc.moveNext(); // crosses into rows not fetched yet
        QVERIFY(!dc.eof());
        QCOMPARE(dc.field(QStringLiteral("title")).toString(),
                 QStringLiteral("视频%1").arg(fetched));
    }

    void failedRefreshKeepsTheListShown()
    {
        CatalogueFixture f;
        fill(f, 2);
        DataControl dc(CatalogueBackend{true, f.folder()});
        dc.setConnectionString(cs());
        dc.setRecordSource(QStringLiteral("select * from article"));
        dc.refresh();
        dc.setRecordSource(QStringLiteral("select * from nosuchtable"));
        QVERIFY_THROWS_EXCEPTION(Failure, dc.refresh());
        QCOMPARE(dc.model()->rowCount(), 2);
        QCOMPARE(dc.field(QStringLiteral("title")).toString(), QStringLiteral("视频0"));

#ifdef Q_OS_WIN
        QSKIP("Windows refuses to delete or replace a database file while it is open");
#endif
        QFile::remove(f.path());
        dc.setRecordSource(QStringLiteral("select * from article"));
        QVERIFY_THROWS_EXCEPTION(Failure, dc.refresh());
        QVERIFY(!QFile::exists(f.path()));
    }

    void gridShowsBoundColumnsAndFollowsTheCursor()
    {
        CatalogueFixture f;
        fill(f, 3);
        DataControl dc(CatalogueBackend{true, f.folder()});
        DataGrid grid(QStringLiteral("DataGrid1"),
                      {QStringLiteral("名称"), QStringLiteral("时间")});
        grid.setDataSource(&dc);
        grid.setDataField(0, QStringLiteral("title"));
        grid.setDataField(1, QStringLiteral("UpdateTime"));
        dc.setConnectionString(cs());
        dc.setRecordSource(QStringLiteral("select * from article order by articleid"));
        dc.refresh();
        grid.setColumnWidthTwips(1, 1600);

        const int title = grid.modelColumn(0);
        const int time = grid.modelColumn(1);
        QVERIFY(title >= 0 && time >= 0);
        QCOMPARE(grid.horizontalHeader()->visualIndex(title), 0);
        QCOMPARE(grid.horizontalHeader()->visualIndex(time), 1);
        QCOMPARE(dc.model()->headerData(title, Qt::Horizontal).toString(), QStringLiteral("名称"));
        QCOMPARE(grid.columnWidth(time), 1600 / 15);
        int visible = 0;
        for (int c = 0; c < dc.model()->columnCount(); ++c)
            visible += grid.isColumnHidden(c) ? 0 : 1;
        QCOMPARE(visible, 2);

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
        fill(f, 1200);
        DataControl dc(CatalogueBackend{true, f.folder()});
        DataGrid grid(QStringLiteral("DataGrid1"), {QStringLiteral("名称")});
        grid.setDataSource(&dc);
        grid.setDataField(0, QStringLiteral("title"));
        dc.setConnectionString(cs());
        dc.setRecordSource(QStringLiteral("select * from article order by articleid"));
        dc.refresh();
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

        while (dc.model()->canFetchMore())
            dc.model()->fetchMore();
        QCOMPARE(dc.model()->rowCount(), 1200);
        QTRY_VERIFY(rows->width() > before);
        QVERIFY(fits(1200));
    }
};

QTEST_MAIN(TestDataControl)
#include "tst_datacontrol.moc"
