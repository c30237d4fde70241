#include "platform/CredentialStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace site {

namespace {

// Runs a keychain job to its end; a store that does not answer in time counts as failed.
bool runJob(QKeychain::Job &job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

} // namespace

KeychainStore::KeychainStore(QString service) : m_service(std::move(service)) {}

std::optional<QString> KeychainStore::read(const QString &name)
{
    if (m_memory.contains(name)) return m_memory.value(name);
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(name);
    if (!runJob(job)) return std::nullopt;
    return job.textData();
}

bool KeychainStore::write(const QString &name, const QString &value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(name);
    job.setTextData(value);
    const bool stored = runJob(job);
    if (!stored) m_memory.insert(name, value);
    return stored;
}

bool secretsEqual(const QString &typed, const QString &stored)
{
    const QByteArray a = typed.toUtf8();
    const QByteArray b = stored.toUtf8();
    // Walk the stored secret's length whatever the typed one holds.
    unsigned diff = static_cast<unsigned>(a.size() ^ b.size());
    for (int i = 0; i < b.size(); ++i) {
        const char x = i < a.size() ? a.at(i) : 0;
        diff |= static_cast<unsigned>(static_cast<unsigned char>(x ^ b.at(i)));
    }
    return diff == 0;
}

} // namespace site
