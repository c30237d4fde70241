/*
 * Reads HTTP requests from loopback sockets, records them and sends back prepared answers.
 * onConnection() gives each socket a Pending entry, onData() fills it until headers and body are
 * complete, and answer() looks up the path and writes the reply. A reply can stop partway and wait
 * in m_held until finishHeld() or cutHeld() ends it. formParts() works apart from this flow, on a
 * request already recorded.
 */
#include "support/PageServer.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <utility>

namespace site::test {

PageServer::PageServer()
{
    // No port is given, so the system picks a free one; port() reads it back.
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
        m_pending.insert(socket, {});
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The table is keyed by the socket's address, which a later socket may get again, so the
        // entry must go with its socket.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.remove(socket); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
    }
}

// Runs for every chunk that arrives, so progress is kept in the Pending entry: first the end of
// the headers is sought, then the body is counted.
void PageServer::onData(QTcpSocket *socket)
{
    auto pending = m_pending.find(socket);
    // One request is answered per connection; later bytes are read and dropped.
    if (pending == m_pending.end() || pending->answered) {
        socket->readAll();
        return;
    }
    pending->data += socket->readAll();
    if (pending->headEnd < 0) {
        const qsizetype end = pending->data.indexOf("\r\n\r\n");
        if (end < 0) return;
        // Points just past the blank line: for "GET / HTTP/1.1" and no headers the blank line is
        // found at 14 and the body would start at 18.
        pending->headEnd = end + 4;
        static const QRegularExpression lengthLine(
            QStringLiteral("\\r\\ncontent-length:\\s*(\\d+)"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m =
            lengthLine.match(QString::fromLatin1(pending->data.left(pending->headEnd)));
        // Without a Content-Length the body counts as empty, so a plain GET is complete once its
        // headers are.
        pending->length = m.hasMatch() ? m.captured(1).toLongLong() : 0;
    }
    if (pending->data.size() - pending->headEnd < pending->length) return;
    pending->answered = true;

    const QByteArray head = pending->data.left(pending->headEnd);
    const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
    Received request;
    request.head = head;
    request.method = line.value(0);
    request.target = line.size() > 1 ? QString::fromLatin1(line.at(1)) : QString();
    static const QRegularExpression typeLine(QStringLiteral("\\r\\ncontent-type:\\s*([^\\r]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    request.contentType = typeLine.match(QString::fromLatin1(head)).captured(1).toLatin1();
    // Cut to the announced length; surplus bytes are left out.
    request.body = pending->data.mid(pending->headEnd, pending->length);
    pending->data.clear();
    answer(socket, request);
}

void PageServer::answer(QTcpSocket *socket, const Received &request)
{
    // Answers are looked up without the query: "/a?x=1" gets the answer set for "/a", while the
    // recorded target keeps the query.
    const QString path = request.target.section(QLatin1Char('?'), 0, 0);
    Answer a;
    if (path.endsWith(QLatin1String("favicon.ico"))) {
        a.status = "404 Not Found";
    } else {
        requests << request.target;
        received << request;
        a = m_answers.value(path,
                            {"<html><body><h1>page " + path.toUtf8() + "</h1></body></html>"});
    }
    QByteArray out = "HTTP/1.1 " + a.status + "\r\nContent-Type: " + a.contentType +
                     "\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                     "\r\nConnection: close\r\n";
    for (const auto &header : a.headers)
        out += header.first + ": " + header.second + "\r\n";
    out += "\r\n";
    // A negative sendFirst means the whole body, and a larger one is capped: 500 on a body of 80
    // sends 80.
    const qint64 first = a.sendFirst < 0 ? a.body.size() : qMin<qint64>(a.sendFirst, a.body.size());
    socket->write(out + a.body.left(first));
    // Holding needs something left to send, so hold has no effect while sendFirst is negative.
    // Content-Length has already announced the full size, so closing early looks like a broken
    // transfer to the client.
    if (a.hold && first < a.body.size()) {
        m_held.append({socket, a.body.mid(first)});
        return;
    }
    socket->disconnectFromHost();
}

void PageServer::finishHeld()
{
    for (const Held &h : std::exchange(m_held, {})) {
        // The QPointer is null once the client's socket has been deleted.
        if (!h.socket) continue;
        h.socket->write(h.rest);
        h.socket->disconnectFromHost();
    }
}

void PageServer::cutHeld()
{
    for (const Held &h : std::exchange(m_held, {})) {
        if (h.socket) h.socket->disconnectFromHost();
    }
}

// Walks from delimiter to delimiter. A part without a blank line or a following delimiter ends the
// walk, and the parts read before it are returned.
QList<PageServer::FormPart> PageServer::formParts(const Received &request)
{
    QList<FormPart> parts;
    static const QRegularExpression boundaryIn(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const QRegularExpressionMatch m = boundaryIn.match(QString::fromLatin1(request.contentType));
    if (!request.contentType.startsWith("multipart/form-data") || !m.hasMatch()) return parts;
    // In the body the boundary has two more dashes in front: boundary=XYZ is searched as "--XYZ".
    const QByteArray delimiter = "--" + m.captured(1).toLatin1();
    const QByteArray &body = request.body;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        if (body.mid(start, 2) == "--") break; // the closing delimiter
        const qsizetype headStart = start + 2; // after CRLF
        const qsizetype headEnd = body.indexOf("\r\n\r\n", headStart);
        // The line break before the delimiter belongs to the delimiter, not to the content.
        // Stepping on by 2 then lands on the dashes.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd);
        if (headEnd < 0 || next < 0) break;
        const QByteArray head = body.mid(headStart, headEnd - headStart);
        FormPart part;
        // The leading semicolon or space keeps this from matching inside filename="...".
        static const QRegularExpression nameIn(QStringLiteral("[; ]name=\"([^\"]*)\""));
        static const QRegularExpression fileIn(QStringLiteral("filename=\"([^\"]*)\""));
        // Read as Latin-1 so that the bytes of a UTF-8 name come through unchanged.
        const QString headText = QString::fromLatin1(head);
        part.name = nameIn.match(headText).captured(1).toLatin1();
        const QRegularExpressionMatch file = fileIn.match(headText);
        part.isFile = file.hasMatch();
        part.fileName = file.captured(1).toLatin1();
        part.content = body.mid(headEnd + 4, next - headEnd - 4);
        parts << part;
        at = next + 2;
    }
    return parts;
}

} // namespace site::test
