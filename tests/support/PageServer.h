#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

namespace site::test {

// A small web server on 127.0.0.1 for tests that load real pages: it answers every request with
// the answer set for its path (a plain page naming the path otherwise) and records each request
// target as the browser sent it, and each request with its body.
class PageServer : public QObject
{
    Q_OBJECT
public:
    // What the server answers for a path.
    struct Answer
    {
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray status = "200 OK";
        QList<QPair<QByteArray, QByteArray>> headers; // more header lines
        // Only the first bytes of the body are sent (its full length announced); then the
        // connection is closed, or held until finishHeld() or cutHeld().
        qint64 sendFirst = -1;
        bool hold = false;
    };
    // A request as it arrived.
    struct Received
    {
        QByteArray method;
        QString target;
        QByteArray head; // the request line and the headers
        QByteArray contentType;
        QByteArray body;
    };
    // One part of a multipart/form-data body.
    struct FormPart
    {
        QByteArray name;
        QByteArray fileName; // as sent; empty for a field or an empty file box
        bool isFile = false;
        QByteArray content;
    };

    PageServer();

    quint16 port() const { return m_server.serverPort(); }
    // "127.0.0.1:PORT"
    QString host() const;
    QString base() const { return QStringLiteral("http://") + host(); }
    void setPage(const QString &path, const QByteArray &html) { m_answers.insert(path, {html}); }
    void setAnswer(const QString &path, const Answer &answer) { m_answers.insert(path, answer); }

    // A held answer: the rest of its body and the end, or the end at once.
    void finishHeld();
    void cutHeld();
    bool holding() const { return !m_held.isEmpty(); }

    // The parts of a form sent as multipart/form-data.
    static QList<FormPart> formParts(const Received &request);

    // Request targets in arrival order, favicon requests left out.
    QStringList requests;
    // Every request in arrival order, favicon requests left out.
    QList<Received> received;

private:
    struct Pending
    {
        QByteArray data;
        qsizetype headEnd = -1;
        qint64 length = 0;
        bool answered = false;
    };
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QByteArray rest;
    };

    void onConnection();
    void onData(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Received &request);

    QHash<QString, Answer> m_answers;
    QHash<QTcpSocket *, Pending> m_pending;
    QList<Held> m_held;
    // Last: its sockets, going with it, still find the requests they were reading.
    QTcpServer m_server;
};

} // namespace site::test
