#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

namespace site::test {

// A small web server on 127.0.0.1 for tests that load real pages: it answers every GET with the
// page set for its path (a plain page naming the path otherwise) and records each request
// target as the browser sent it.
class PageServer : public QObject
{
    Q_OBJECT
public:
    PageServer();

    quint16 port() const { return m_server.serverPort(); }
    // "127.0.0.1:PORT"
    QString host() const;
    QString base() const { return QStringLiteral("http://") + host(); }
    void setPage(const QString &path, const QByteArray &html) { m_pages.insert(path, html); }

    // Request targets in arrival order, favicon requests left out.
    QStringList requests;

private:
    void onConnection();

    QTcpServer m_server;
    QHash<QString, QByteArray> m_pages;
};

} // namespace site::test
