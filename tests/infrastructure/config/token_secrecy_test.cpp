/*
 * Drives credential operations into failure and checks that no error message repeats the access
 * token. The tests put the sandbox's files or environment into a bad state and hand labelled
 * callables to one shared helper, which runs them and inspects the exception text. The store is
 * called directly and also through the profile service, so text added by either layer is covered.
 * Within a test the states follow one another, so one has to be cleared before the next is set up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "application/profile_service.hpp"
#include "config/client_config.hpp"
#include "config/support/config_sandbox.hpp"
#include "infrastructure/config/file_credential_store.hpp"
#include "infrastructure/config/file_profile_repository.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

using testing::ConfigSandbox;

// Every fragment is distinctive enough that finding it in a message means the token leaked.
const std::string kSecretPart = "S3CR3Tq7";
// Built from kSecretPart, which must stay defined above it; the value is vlm_S3CR3Tq7_tokenvalue.
const std::string kToken = "vlm_" + kSecretPart + "_tokenvalue";

struct FailingOperation {
    std::string description;
    std::function<void()> run;
};

class TokenSecrecy : public ::testing::Test {
  protected:
    // An operation that returns normally leaves message empty and fails the first check, and so
    // would an exception with empty text. EXPECT rather than ASSERT lets the remaining operations
    // run after a failure.
    void expectFailsWithoutToken(const std::vector<FailingOperation>& operations) {
        for (const FailingOperation& operation : operations) {
            std::string message;
            try {
                operation.run();
            } catch (const std::exception& error) {
                message = error.what();
            }
            EXPECT_NE(message, "") << operation.description << ": did not fail";
            EXPECT_EQ(message.find(kSecretPart), std::string::npos)
                << operation.description << ": " << message;
        }
    }

    // Every operation that reads or writes the credentials file, through each layer.
    std::vector<FailingOperation> credentialOperations() {
        return {
            {"loadToken", [this] { store.loadToken("default"); }},
            {"saveToken", [this] { store.saveToken("default", kToken); }},
            {"removeToken", [this] { store.removeToken("default"); }},
            {"saveAccessToken", [this] { service.saveAccessToken("work", kToken); }},
            {"resolveClientConfig", [this] { service.resolveClientConfig("default"); }},
        };
    }

    ConfigSandbox sandbox;
    FileProfileRepository repository;
    FileCredentialStore store;
    velm::application::ProfileService service{repository, store};
};

TEST_F(TokenSecrecy, DamagedCredentialsFileIsReportedWithoutItsContent) {
    const std::vector<std::string> damaged = {
        "{\"default\": \"" + kToken,                   // cut off inside the token
        "{\"default\": \"" + kToken + "\xff\"}",       // invalid UTF-8 inside the token
        "{\"default\": \"" + kToken + "\n\"}",         // raw line feed inside the token
        "{\"default\": \"" + kToken + "\\x\"}",        // invalid escape inside the token
        "{\"default\": " + kSecretPart + "}",          // token without quotes
        "{\"default\": \"" + kToken + "\" \"work\"}",  // missing separator
    };
    for (const std::string& content : damaged) {
        sandbox.writeFile(sandbox.credentialsFile(), content);
        expectFailsWithoutToken(credentialOperations());
        // Two saves and a removal are among the operations just run; none of them may have
        // replaced the damaged file, so it must match byte for byte.
        EXPECT_EQ(testing::readFile(sandbox.credentialsFile()), content);
    }
}

TEST_F(TokenSecrecy, RefusedWritesDoNotQuoteTheToken) {
    // Valid JSON, but with an array at the top level where the other cases have an object keyed by
    // profile.
    sandbox.writeFile(sandbox.credentialsFile(), "[\"" + kToken + "\"]");
    expectFailsWithoutToken({{"saveToken into an array", [this] { store.saveToken("a", kToken); }},
                             {"removeToken from an array", [this] { store.removeToken("a"); }}});

    std::filesystem::remove(sandbox.credentialsFile());
    // A directory now occupies the temporary file's name, and its child x keeps it from being
    // empty, so a plain remove cannot clear it away.
    std::filesystem::create_directories(sandbox.directory() / "credentials.json.tmp" / "x");
    expectFailsWithoutToken(
        {{"saveToken, temporary file blocked", [this] { store.saveToken("a", kToken); }}});

    std::filesystem::remove_all(sandbox.directory() / "credentials.json.tmp");
    std::filesystem::create_directories(sandbox.credentialsFile() / "x");
    expectFailsWithoutToken(
        {{"saveToken, target is a directory", [this] { store.saveToken("a", kToken); }}});

    // With the path free again, the token is the only bad input: \xc3 opens a two-byte UTF-8
    // sequence that lacks its second byte.
    std::filesystem::remove_all(sandbox.credentialsFile());
    expectFailsWithoutToken(
        {{"saveToken, invalid UTF-8", [this] { store.saveToken("a", kToken + "\xc3"); }}});
}

TEST_F(TokenSecrecy, MalformedTokensAreRefusedWithoutBeingQuoted) {
    expectFailsWithoutToken({
        {"constructor",
         [] { velm::config::ClientConfig("https://a", kToken + "\n", 30, false, std::nullopt); }},
        {"withAccessToken",
         [] {
             velm::config::ClientConfig("https://a", std::nullopt, 30, false, std::nullopt)
                 .withAccessToken("\r" + kToken);
         }},
    });
    sandbox.environment.set("VELMORA_ACCESS_TOKEN", kToken + "\n");
    expectFailsWithoutToken({
        {"fromEnvironment", [] { velm::config::ClientConfig::fromEnvironment(); }},
        {"resolveClientConfig", [this] { service.resolveClientConfig(); }},
    });
    // Otherwise the variable's line feed could still cause the failure and the stored token would
    // go untested.
    sandbox.environment.unset("VELMORA_ACCESS_TOKEN");
    // The file gets a backslash and an n, a legal JSON escape, so it parses; the line feed appears
    // only in the decoded token.
    sandbox.writeFile(sandbox.credentialsFile(), "{\"default\": \"" + kToken + "\\n\"}");
    expectFailsWithoutToken(
        {{"stored token with a line feed", [this] { service.resolveClientConfig(); }}});
}

}  // namespace
}  // namespace velmora::velm::infrastructure::config
