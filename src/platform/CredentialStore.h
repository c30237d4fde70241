#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace site {

// Names of the secrets the system keeps.
inline const QString kDatabasePassword = QStringLiteral("DatabasePassword");
inline const QString kVideoAccessCode = QStringLiteral("VideoAccessCode");

// Secrets live in the operating system's credential store, never in a file of ours.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;
    // The stored secret, or nothing when none is stored or the store cannot be reached.
    virtual std::optional<QString> read(const QString &name) = 0;
    // Stores the secret; false when the store cannot keep it.
    virtual bool write(const QString &name, const QString &value) = 0;
    // Forgets the secret; true when none is stored afterwards.
    virtual bool remove(const QString &name) = 0;
};

// The system's credential store: the Windows Credential Manager (one generic credential
// "service/name" per secret), or QtKeychain elsewhere (Secret Service, KWallet). When the store
// fails, a secret given in this run is kept in memory only.
class KeychainStore : public CredentialStore
{
public:
    explicit KeychainStore(QString service = QStringLiteral("siteclient"));
    std::optional<QString> read(const QString &name) override;
    bool write(const QString &name, const QString &value) override;
    bool remove(const QString &name) override;

private:
    QString m_service;
    QHash<QString, QString> m_memory;
};

// Compares a typed secret with the stored one in time that does not depend on where they differ.
bool secretsEqual(const QString &typed, const QString &stored);

} // namespace site
