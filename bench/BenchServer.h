#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QThread>
#include <memory>

namespace site::bench {

// A loopback web server on a thread of its own, so that it answers while the benchmark waits
// for a child program. It binds 127.0.0.1 at a port the system chooses and serves fixed
// bodies by path (byte ranges included, as media players ask for them); any other path ending
// in a suffix given gets that suffix's body (the first suffix given that fits), every other path
// is 404.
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
    void serveSuffix(const QString &suffix, const Body &body) { m_suffixes.append({suffix, body}); }

    // False when it cannot listen.
    bool start();
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT"
    QString base() const;

private:
    friend class ServerThread;
    QHash<QString, Body> m_bodies;
    QList<std::pair<QString, Body>> m_suffixes;
    quint16 m_port = 0;
    std::unique_ptr<QThread> m_thread;
};

} // namespace site::bench
