#include "support/PageServer.h"

#include <QTcpSocket>

namespace site::test {

PageServer::PageServer()
{
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, &PageServer::onConnection);
}

QString PageServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void PageServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (socket->property("answered").toBool()) return;
            const QByteArray head = socket->peek(64 * 1024);
            if (!head.contains("\r\n\r\n")) return;
            socket->setProperty("answered", true);
            const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
            const QString target = line.size() > 1 ? QString::fromLatin1(line.at(1)) : QString();
            const QString path = target.section(QLatin1Char('?'), 0, 0);
            QByteArray body;
            QByteArray status = "200 OK";
            if (path.endsWith(QLatin1String("favicon.ico"))) {
                status = "404 Not Found";
            } else {
                requests << target;
                body = m_pages.value(path, "<html><body><h1>page " + path.toUtf8() +
                                               "</h1></body></html>");
            }
            socket->write("HTTP/1.1 " + status +
                          "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }
}

} // namespace site::test
