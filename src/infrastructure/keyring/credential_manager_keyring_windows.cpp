/*
 * Stores, reads and deletes one access token per profile through the Windows credential calls. The
 * profile name alone determines the target name, while the server origin travels in the user name
 * field and is compared on loading. A missing credential counts as a normal outcome when loading
 * or removing; other failures of these calls become KeyringUnavailable with the Windows error code
 * or a plain explanation.
 */
#include "infrastructure/keyring/credential_manager_keyring.hpp"

// clang-format off
#include <windows.h>
#include <wincred.h>
// clang-format on

#include <memory>

#include "config/utf8_path.hpp"

namespace velmora::velm::infrastructure::keyring {
namespace {

using application::port::KeyringEntry;
using application::port::KeyringUnavailable;

std::wstring wide(const std::string& text) {
    return config::pathFromUtf8(text).wstring();
}

std::wstring targetName(const std::string& profileName) {
    return L"velm:" + wide(profileName);
}

[[noreturn]] void throwFailure(DWORD code) {
    if (code == ERROR_NO_SUCH_LOGON_SESSION) {
        throw KeyringUnavailable(
            "no system keyring is available: this Windows session has no credential store");
    }
    throw KeyringUnavailable("the Windows Credential Manager refused the request (error " +
                             std::to_string(code) + ")");
}

// CredReadW returns the structure and the strings and blob it points to as one allocation, which a
// single CredFree releases.
struct CredentialFree {
    void operator()(CREDENTIALW* credential) const { CredFree(credential); }
};

}  // namespace

std::optional<std::string> CredentialManagerKeyring::loadToken(const KeyringEntry& entry) {
    CREDENTIALW* found = nullptr;
    if (!CredReadW(targetName(entry.profileName).c_str(), CRED_TYPE_GENERIC, 0, &found)) {
        const DWORD code = GetLastError();
        if (code == ERROR_NOT_FOUND) {
            return std::nullopt;
        }
        throwFailure(code);
    }
    const std::unique_ptr<CREDENTIALW, CredentialFree> credential(found);
    // A token issued by another server is never sent to this one.
    if (credential->UserName == nullptr || wide(entry.serverUrl) != credential->UserName) {
        return std::nullopt;
    }
    // The blob carries a length and no terminator, so the size must be passed. The buffer is wiped
    // after copying, before CredFree returns it to the system.
    std::string token(reinterpret_cast<const char*>(credential->CredentialBlob),
                      credential->CredentialBlobSize);
    SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    return token;
}

void CredentialManagerKeyring::saveToken(const KeyringEntry& entry, const std::string& token) {
    // The limit is inclusive: 2560 bytes pass, 2561 are refused.
    if (token.size() > kMaxTokenBytes) {
        throw KeyringUnavailable("the token is " + std::to_string(token.size()) +
                                 " bytes long, more than the 2560 the Windows Credential "
                                 "Manager keeps");
    }
    // CREDENTIALW takes pointers to mutable text, hence the non-const locals, which must live
    // until CredWriteW returns.
    std::wstring target = targetName(entry.profileName);
    std::wstring server = wide(entry.serverUrl);
    std::wstring comment = L"Velmora access token";
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.Comment = comment.data();
    credential.CredentialBlobSize = static_cast<DWORD>(token.size());
    credential.CredentialBlob = reinterpret_cast<BYTE*>(const_cast<char*>(token.data()));
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    credential.UserName = server.data();
    // Writing replaces a credential with the same target and type, so saving for a second server
    // under one profile discards the first server's token.
    if (!CredWriteW(&credential, 0)) {
        throwFailure(GetLastError());
    }
}

void CredentialManagerKeyring::removeToken(const std::string& profileName) {
    if (!CredDeleteW(targetName(profileName).c_str(), CRED_TYPE_GENERIC, 0)) {
        const DWORD code = GetLastError();
        // Removing a token that isn't there succeeds, so repeating the call does no harm.
        if (code != ERROR_NOT_FOUND) {
            throwFailure(code);
        }
    }
}

}  // namespace velmora::velm::infrastructure::keyring
