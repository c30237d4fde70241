#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

namespace site::test {

// Serves the files it is given by path on 127.0.0.1 at a port of its own choosing; every other
// path is 404. While held, requests wait unanswered until release().
class MediaServer : public QTcpServer
{
public:
    MediaServer();

    // "http://127.0.0.1:PORT"
    QString base() const;
    void hold() { m_holding = true; }
    void release();

    QHash<QString, QByteArray> files;
    QStringList requests; // request paths in arrival order

private:
    void read(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &method, const QString &path);

    struct Waiting
    {
        QTcpSocket *socket;
        QByteArray method;
        QString path;
    };
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<Waiting> m_waiting;
    bool m_holding = false;
};

} // namespace site::test
