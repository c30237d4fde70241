#include "platform/CredentialStore.h"

namespace site {

KeychainStore::KeychainStore(QString service) : m_service(std::move(service)) {}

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
