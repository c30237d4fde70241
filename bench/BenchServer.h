#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QThread>
#include <memory>

namespace site::bench {

// A loopback web server on a thread of its own, so that it answers while the benchmark waits
// for a child program. It binds 127.0.0.1 at a port the system chooses and serves fixed
// bodies by path (byte ranges included, as media players ask for them); any other path ending
// in the fallback's suffix gets the fallback body, every other path is 404.
class BenchServer
{
public:
    struct Body
    {
        QByteArray type;
        QByteArray data;
    };

    BenchServer();
    ~BenchServer();
    BenchServer(const BenchServer &) = delete;
    BenchServer &operator=(const BenchServer &) = delete;

    // Set before start().
    void serve(const QString &path, const Body &body) { m_bodies.insert(path, body); }
    void serveSuffix(const QString &suffix, const Body &body)
    {
        m_suffix = suffix;
        m_fallback = body;
    }

    // False when it cannot listen.
    bool start();
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT"
    QString base() const;

private:
    friend class ServerThread;
    QHash<QString, Body> m_bodies;
    QString m_suffix;
    Body m_fallback;
    quint16 m_port = 0;
    std::unique_ptr<QThread> m_thread;
};

} // namespace site::bench
