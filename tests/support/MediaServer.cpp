/*
 * Answers HTTP requests on the loopback address from a table of bodies keyed by path. Bytes gather
 * per socket until the blank line after the headers; the request is then logged and either
 * answered or, while holding, queued for release(). Both m_pending and m_waiting refer to sockets
 * by raw pointer.
 */
#include "support/MediaServer.h"

#include <QPointer>
#include <QTcpSocket>

namespace site::test {

MediaServer::MediaServer()
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            // A client that leaves while held takes its queue entry with it, so release() does not
            // write to a deleted socket.
            connect(s, &QObject::destroyed, this, [this, s] {
                m_pending.remove(s);
                m_waiting.removeIf([s](const Waiting &w) { return w.socket == s; });
            });
        }
    });
    listen(QHostAddress::LocalHost);
}

QString MediaServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

void MediaServer::release()
{
    m_holding = false;
    // Emptied before answering, so a second release() does not answer the same requests again.
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting &w : waiting)
        answer(w.socket, w.method, w.path);
}

void MediaServer::read(QTcpSocket *s)
{
    QByteArray &in = m_pending[s];
    in += s->readAll();
    if (!in.contains("\r\n\r\n")) return;
    const QList<QByteArray> request = in.left(in.indexOf("\r\n")).split(' ');
    in.clear();
    const QString path = request.size() > 1 ? QString::fromUtf8(request.at(1)) : QString();
    requests << path;
    if (m_holding)
        m_waiting.append({s, request.value(0), path});
    else
        answer(s, request.value(0), path);
}

void MediaServer::answer(QTcpSocket *s, const QByteArray &method, const QString &path)
{
    const bool found = files.contains(path);
    const QByteArray body = found ? files.value(path) : QByteArray("not found");
    QByteArray head = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    head += "Content-Type: application/octet-stream\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    // HEAD still announces the full Content-Length but gets no body.
    s->write(head + (method == "HEAD" ? QByteArray() : body));
    s->disconnectFromHost();
}

} // namespace site::test
