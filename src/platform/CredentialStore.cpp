#include "platform/CredentialStore.h"

#ifdef Q_OS_WIN
#include <windows.h>
#include <wincred.h>
#else
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>
#endif

namespace site {

namespace {

#ifdef Q_OS_WIN
// The Windows Credential Manager: one generic credential per secret, named "service/name",
// holding the secret as UTF-8.
std::wstring targetName(const QString &service, const QString &name)
{
    return (service + QLatin1Char('/') + name).toStdWString();
}
#else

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
#endif

} // namespace

KeychainStore::KeychainStore(QString service) : m_service(std::move(service)) {}

#ifdef Q_OS_WIN
std::optional<QString> KeychainStore::read(const QString &name)
{
    if (m_memory.contains(name)) return m_memory.value(name);
    const std::wstring target = targetName(m_service, name);
    PCREDENTIALW cred = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &cred)) return std::nullopt;
    const QString value = QString::fromUtf8(reinterpret_cast<const char *>(cred->CredentialBlob),
                                            static_cast<qsizetype>(cred->CredentialBlobSize));
    CredFree(cred);
    return value;
}

bool KeychainStore::write(const QString &name, const QString &value)
{
    std::wstring target = targetName(m_service, name);
    QByteArray blob = value.toUtf8();
    CREDENTIALW cred = {};
    cred.Type = CRED_TYPE_GENERIC;
    cred.TargetName = target.data();
    cred.CredentialBlobSize = static_cast<DWORD>(blob.size());
    cred.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    cred.Persist = CRED_PERSIST_LOCAL_MACHINE;
    const bool stored = CredWriteW(&cred, 0);
    if (stored) m_memory.remove(name);
    else m_memory.insert(name, value);
    return stored;
}
#else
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
#endif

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
