#pragma once

#include "core/AppContext.h"
#include "support/TestDoubles.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class QWidget;

namespace site::test {

// The bytes of a file, or nothing when it cannot be read.
QByteArray readFile(const QString &path);

// Those of the named controls that Tab reaches from first, in the order it reaches them.
QStringList focusChain(QWidget *first, const QStringList &names);

// An embedded catalogue in a temporary folder: <folder>/<server>/<database>.sqlite, with the
// schema and the key rows the client needs to start.
class CatalogueFixture
{
public:
    explicit CatalogueFixture(const QString &server = QStringLiteral("127.0.0.1"),
                              const QString &database = QStringLiteral("cloud_tessavane_com"));
    ~CatalogueFixture();

    QString folder() const { return m_dir.path(); }
    QString path() const { return m_path; }

    // Run a statement with parameters on the fixture's own connection; an error stops the test
    // program with the error and the statement. scalar() gives the first column of the first
    // row, nothing when there is no row.
    void exec(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    void setClassLink(int classId, const QString &link, int parentId = 0,
                      const QString &className = {});
    void setTvIp(const QString &tvIp);
    int addArticle(const QString &title, const QString &defaultPic, const QString &serverIp,
                   const QString &updateTime, const QVariant &authorName = QStringLiteral("10MB"),
                   int classId = 0);
    void addFeatured(int pid, const QString &title);

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_connection;
};

// A context for windows under test: embedded catalogue backend, a temporary drive C and the
// test doubles.
class TestContext
{
public:
    explicit TestContext(const QString &catalogueFolder = {});
    ~TestContext();

    QString driveC() const { return m_drive.path(); }
    QString settingsPath() const;
    void writeSettings(const QByteArray &bytes);
    // As start-up leaves it: serverAddress 127.0.0.1 and the shared catalogue open.
    void openCatalogue();

    ScriptedDialogs dialogs;
    RecordingStarter starter;
    MemoryStore secrets;
    std::unique_ptr<AppContext> ctx;

private:
    QTemporaryDir m_drive;
};

} // namespace site::test
