/*
 * Keeps secrets in the desktop keychain through QtKeychain, whose jobs are asynchronous. Each call
 * builds a job on its stack and blocks in a local event loop until it finishes. Writes the
 * keychain refuses go to a memory map, which reads consult first.
 */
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
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

} // namespace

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

bool KeychainStore::remove(const QString &name)
{
    m_memory.remove(name);
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(name);
    // A missing entry counts as success, so a second remove also returns true.
    return runJob(job) || job.error() == QKeychain::EntryNotFound;
}

} // namespace site
