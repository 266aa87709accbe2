#pragma once

// The system keyring of the platform being built for: the Secret Service on Linux, the
// Credential Manager on Windows.
#ifdef _WIN32
#include "infrastructure/keyring/credential_manager_keyring.hpp"
#else
#include "infrastructure/keyring/secret_service_keyring.hpp"
#endif

namespace velmora::velm::infrastructure::keyring {

#ifdef _WIN32
using PlatformKeyring = CredentialManagerKeyring;
#else
using PlatformKeyring = SecretServiceKeyring;
#endif

}  // namespace velmora::velm::infrastructure::keyring
