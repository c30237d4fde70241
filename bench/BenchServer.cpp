/*
 * Answers HTTP requests for fixed bodies from a thread with its own event loop. start() launches
 * the thread and waits on a semaphore until the port is bound; from then on the thread reads the
 * owner's bodies and suffixes without a lock, so they must not change after start(). Each
 * connection's bytes gather until a request head is complete, and the reply is then written whole.
 */
#include "BenchServer.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>

namespace site::bench {

class ServerThread : public QThread
{
public:
    explicit ServerThread(BenchServer &owner) : m_owner(owner) {}
    // Released once the port is known or listening has failed.
    QSemaphore listening;

protected:
    void run() override
    {
        // Made here and not in the constructor, so that the server and its sockets belong to this
        // thread and its event loop.
        QTcpServer server;
        if (server.listen(QHostAddress::LocalHost, 0)) m_owner.m_port = server.serverPort();
        // Released on failure too, or start() would wait for ever; the port is written before it,
        // so start() reads a finished value.
        listening.release();
        if (!m_owner.m_port) return;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    m_pending.remove(socket);
                    // Deleted later because the socket is still emitting this signal.
                    socket->deleteLater();
                });
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { read(socket); });
            }
        });
        exec();
    }

private:
    void read(QTcpSocket *socket)
    {
        // A head may arrive in pieces: an unfinished one stays here until the next read.
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        // One request at a time per connection, each answered in full.
        for (int end = pending.indexOf("\r\n\r\n"); end >= 0; end = pending.indexOf("\r\n\r\n")) {
            const QByteArray head = pending.left(end);
            pending.remove(0, end + 4);
            answer(socket, head);
        }
    }

    void answer(QTcpSocket *socket, const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        const QByteArray method = first.value(0);
        const QString path = QString::fromUtf8(first.value(1)).section(QLatin1Char('?'), 0, 0);
        QByteArray range;
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("range:")) range = line.mid(6).trimmed();
        }
        const BenchServer::Body *body = nullptr;
        const auto found = m_owner.m_bodies.constFind(path);
        if (found != m_owner.m_bodies.constEnd()) body = &found.value();
        for (const auto &[suffix, suffixBody] : m_owner.m_suffixes) {
            if (body) break;
            if (path.endsWith(suffix)) body = &suffixBody;
        }
        QByteArray reply;
        if (!body) {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            socket->write(reply);
            return;
        }
        const qint64 size = body->data.size();
        qint64 from = 0;
        qint64 to = size - 1;
        static const QRegularExpression bytes(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
        const QRegularExpressionMatch m = bytes.match(QString::fromLatin1(range));
        const bool partial = m.hasMatch() && !m.captured(1).isEmpty();
        // For 1000 bytes, bytes=900-2000 is cut to 900-999, length 100, and bytes=1000- has from
        // above to, so it gets 416. Without a first byte the range is ignored and the whole body
        // sent.
        if (partial) {
            from = m.captured(1).toLongLong();
            if (!m.captured(2).isEmpty()) to = qMin(to, m.captured(2).toLongLong());
        }
        if (from > to && size > 0) {
            reply = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n";
            socket->write(reply);
            return;
        }
        const qint64 length = size == 0 ? 0 : to - from + 1;
        reply = partial ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
        reply += "Content-Type: " + body->type + "\r\n";
        reply += "Accept-Ranges: bytes\r\n";
        if (partial)
            reply += "Content-Range: bytes " + QByteArray::number(from) + '-' +
                     QByteArray::number(to) + '/' + QByteArray::number(size) + "\r\n";
        reply += "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
        // HEAD gets the same headers, the length included, but no body.
        if (method != "HEAD") reply += body->data.mid(from, length);
        socket->write(reply);
    }

    BenchServer &m_owner;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

BenchServer::BenchServer() = default;

BenchServer::~BenchServer()
{
    // Waiting here keeps the bodies alive until the thread has stopped reading them; m_thread is
    // null if start() was not called.
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
}

bool BenchServer::start()
{
    auto thread = std::make_unique<ServerThread>(*this);
    thread->start();
    thread->listening.acquire();
    m_thread = std::move(thread);
    return m_port != 0;
}

QString BenchServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

} // namespace site::bench
