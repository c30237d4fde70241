/*
 * Keeps each secret as a generic credential in the Windows Credential Manager. A write that fails
 * puts the secret in a memory map instead, and reads look there before asking Windows.
 */
#include "platform/CredentialStore.h"

#include <string>

#include <windows.h>
#include <wincred.h>

namespace site {

namespace {

// One generic credential per secret, named "service/name", holding the secret as UTF-8.
std::wstring targetName(const QString &service, const QString &name)
{
    return (service + QLatin1Char('/') + name).toStdWString();
}

} // namespace

std::optional<QString> KeychainStore::read(const QString &name)
{
    if (m_memory.contains(name)) return m_memory.value(name);
    const std::wstring target = targetName(m_service, name);
    PCREDENTIALW cred = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &cred)) return std::nullopt;
    // The blob carries a byte count rather than a terminator, and the text must be copied out
    // before CredFree releases it.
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
    // The structure only points into target and blob, so both must stay alive and unchanged until
    // CredWriteW returns.
    cred.TargetName = target.data();
    cred.CredentialBlobSize = static_cast<DWORD>(blob.size());
    cred.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    cred.Persist = CRED_PERSIST_LOCAL_MACHINE;
    const bool stored = CredWriteW(&cred, 0);
    blob.fill('\0');
    // Reads prefer memory, so an entry left from an earlier failed write would hide the value just
    // stored.
    if (stored) m_memory.remove(name);
    else m_memory.insert(name, value);
    return stored;
}

bool KeychainStore::remove(const QString &name)
{
    m_memory.remove(name);
    const std::wstring target = targetName(m_service, name);
    return CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0) || GetLastError() == ERROR_NOT_FOUND;
}

} // namespace site
