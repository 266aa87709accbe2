#include "infrastructure/http/zephrin_http_transport.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zephrin/config.hpp>
#include <zephrin/http_response.hpp>
#include <zephrin/tls.hpp>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "infrastructure/http/silent_logger.hpp"

extern char** environ;

namespace velmora::velm::infrastructure::http {
namespace {

using application::port::HttpMethod;
using application::port::HttpTransportRequest;
using application::port::HttpTransportResponse;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;

/// tests/peers/http_server.py on 127.0.0.1, stopped by closing its standard input.
class LoopbackHttpServer {
  public:
    LoopbackHttpServer() {
        int toServer[2];
        int fromServer[2];
        if (pipe2(toServer, O_CLOEXEC) != 0 || pipe2(fromServer, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        std::string script = std::string(VELM_SOURCE_DIR) + "/tests/peers/http_server.py";
        std::string python = "python3";
        char* argv[] = {python.data(), script.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toServer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromServer[1], 1);
        const int spawned = posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toServer[0]);
        ::close(fromServer[1]);
        input_ = toServer[1];
        output_ = fromServer[0];
        if (spawned != 0) {
            throw std::runtime_error("cannot start the test server");
        }
        std::string line;
        pollfd pfd{output_, POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&pfd, 1, 10000) == 1) {
            char chunk[64];
            const ssize_t n = ::read(output_, chunk, sizeof chunk);
            if (n <= 0) {
                break;
            }
            line.append(chunk, static_cast<std::size_t>(n));
        }
        if (line.find('\n') == std::string::npos) {
            stop();
            throw std::runtime_error("the test server did not report its port");
        }
        port_ = std::stoi(line);
    }
    ~LoopbackHttpServer() { stop(); }

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

  private:
    void stop() {
        ::close(input_);
        ::close(output_);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int port_ = 0;
};

config::ClientConfig clientConfig(const std::string& origin,
                                  std::optional<std::string> token = std::nullopt,
                                  std::optional<std::string> workspace = std::nullopt,
                                  std::int64_t timeoutSeconds = 30) {
    return config::ClientConfig(origin, std::move(token), timeoutSeconds, true,
                                std::move(workspace));
}

HttpTransportRequest request(HttpMethod method, std::string path,
                             std::map<std::string, std::string> headers = {},
                             std::string body = "") {
    HttpTransportRequest result;
    result.method = method;
    result.path = std::move(path);
    result.headers = std::move(headers);
    result.body = std::move(body);
    return result;
}

/// The header lines the server received, in order, as "name: value".
std::vector<std::string> receivedHeaders(const HttpTransportResponse& response) {
    std::vector<std::string> lines;
    const nlohmann::json document = nlohmann::json::parse(response.body);
    for (const auto& entry : document.at("headers")) {
        lines.push_back(entry.at(0).get<std::string>() + ": " + entry.at(1).get<std::string>());
    }
    return lines;
}

TEST(ZephrinHttpTransportTest, SendsTheIdentityAndCredentialHeadersInByteOrder) {
    LoopbackHttpServer server;
    std::ostringstream trace;
    ZephrinHttpTransport transport(clientConfig(server.origin(), "tok-123", "ws-9"), trace);

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const HttpTransportResponse response =
        transport.send(request(HttpMethod::POST, "/echo?x=1",
                               {{"Accept", "application/json"},
                                {"Content-Type", "application/json"},
                                {"User-Agent", "impostor"},
                                {"Authorization", "Bearer other"}},
                               "{\"a\":1}"));
    const std::string printed =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();

    ASSERT_EQ(response.statusCode, 200);
    EXPECT_FALSE(response.timedOut);
    EXPECT_EQ(application::port::headerValue(response.headers, "Content-Type"), "application/json");
    const auto echoed = nlohmann::json::parse(response.body);
    EXPECT_EQ(echoed.at("method"), "POST");
    EXPECT_EQ(echoed.at("path"), "/echo?x=1");
    EXPECT_EQ(echoed.at("body"), "{\"a\":1}");
    EXPECT_THAT(
        receivedHeaders(response),
        ElementsAre("Host: 127.0.0.1:" + std::to_string(server.port()), "Connection: keep-alive",
                    "Accept: application/json", "Authorization: Bearer tok-123",
                    "Content-Type: application/json", "User-Agent: Velm/0.1.1",
                    "velmora-token: tok-123", "velmora-workspace-id: ws-9", "Content-Length: 7"));
    EXPECT_THAT(printed, Not(HasSubstr("tok-123")));
}

TEST(ZephrinHttpTransportTest, SendsNoCredentialsWithoutAToken) {
    LoopbackHttpServer server;
    std::ostringstream trace;
    ZephrinHttpTransport transport(clientConfig(server.origin()), trace);

    const HttpTransportResponse response =
        transport.send(request(HttpMethod::GET, "/echo", {{"Accept", "application/json"}}));

    ASSERT_EQ(response.statusCode, 200);
    EXPECT_THAT(
        receivedHeaders(response),
        ElementsAre("Host: 127.0.0.1:" + std::to_string(server.port()), "Connection: keep-alive",
                    "Accept: application/json", "User-Agent: Velm/0.1.1"));
}

TEST(ZephrinHttpTransportTest, ReturnsRedirectsUnfollowed) {
    LoopbackHttpServer server;
    std::ostringstream trace;
    ZephrinHttpTransport transport(clientConfig(server.origin()), trace);

    const HttpTransportResponse response =
        transport.send(request(HttpMethod::GET, "/redirect?status=301&to=/echo"));

    EXPECT_EQ(response.statusCode, 301);
    EXPECT_EQ(application::port::headerValue(response.headers, "Location"), "/echo");
    EXPECT_EQ(response.body, "moved");
}

TEST(ZephrinHttpTransportTest, ReturnsTheDecodedBody) {
    LoopbackHttpServer server;
    std::ostringstream trace;
    ZephrinHttpTransport transport(clientConfig(server.origin()), trace);

    const HttpTransportResponse response = transport.send(request(HttpMethod::GET, "/gzip"));

    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "compressed payload");
}

TEST(ZephrinHttpTransportTest, UnreachableOriginGivesStatusZeroAndNothingElse) {
    // A port that was just free: nothing listens there.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    std::ostringstream trace;
    ZephrinHttpTransport transport(
        clientConfig("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port))), trace);

    const HttpTransportResponse response = transport.send(request(HttpMethod::GET, "/echo"));

    EXPECT_EQ(response.statusCode, 0);
    EXPECT_THAT(response.headers, IsEmpty());
    EXPECT_EQ(response.body, "");
    EXPECT_FALSE(response.timedOut);
    EXPECT_EQ(response.failure,
              "connection refused by 127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
}

TEST(ZephrinHttpTransportTest, LocalDeadlineIsMarkedAsATimeout) {
    LoopbackHttpServer server;
    std::ostringstream trace;
    ZephrinHttpTransport transport(clientConfig(server.origin(), std::nullopt, std::nullopt, 1),
                                   trace);

    const HttpTransportResponse response = transport.send(request(HttpMethod::GET, "/hang"));

    EXPECT_EQ(response.statusCode, 408);
    EXPECT_TRUE(response.timedOut);
    EXPECT_THAT(response.headers, IsEmpty());
    EXPECT_EQ(response.body, "Request timed out after 1000 ms");
    EXPECT_EQ(response.failure, "no answer within 1 second");
}

TEST(ZephrinHttpTransportTest, ServersOwn408IsNotALocalTimeout) {
    LoopbackHttpServer server;
    std::ostringstream trace;
    ZephrinHttpTransport transport(clientConfig(server.origin()), trace);

    const HttpTransportResponse response =
        transport.send(request(HttpMethod::GET, "/redirect?status=408"));

    EXPECT_EQ(response.statusCode, 408);
    EXPECT_FALSE(response.timedOut);
    EXPECT_EQ(response.failure, "");
}

struct RefusedCase {
    std::string name;
    HttpTransportRequest request;
    std::string message;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedRequestTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRequestTest, IsRejectedBeforeAnythingIsSent) {
    std::ostringstream trace;
    ZephrinHttpTransport transport(clientConfig("https://api.velmora.example"), trace);
    try {
        transport.send(GetParam().request);
        FAIL() << "expected an invalid-argument error";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

const std::string kNotRelative = "HTTP request path must be server relative";

INSTANTIATE_TEST_SUITE_P(
    Paths, RefusedRequestTest,
    ::testing::Values(
        RefusedCase{"Empty", request(HttpMethod::GET, ""), kNotRelative},
        RefusedCase{"NoLeadingSlash", request(HttpMethod::GET, "projects"), kNotRelative},
        RefusedCase{"ProtocolRelative", request(HttpMethod::GET, "//evil.example/x"), kNotRelative},
        RefusedCase{"AbsoluteInside", request(HttpMethod::GET, "/x?next=https://evil.example"),
                    kNotRelative},
        RefusedCase{"LineBreakInPath", request(HttpMethod::GET, "/x HTTP/1.1\r\nX-Evil: 1"),
                    "HTTP request path must not contain spaces or control characters"},
        RefusedCase{"LineBreakInHeader",
                    request(HttpMethod::GET, "/x", {{"Accept", "a\r\nX-Evil: 1"}}),
                    "HTTP request header contains invalid characters"},
        RefusedCase{"UnknownMethod", request(static_cast<HttpMethod>(7), "/x"),
                    "unsupported HTTP method"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST(MakeZephrinConfigTest, CarriesTheInvocationsSettings) {
    std::ostringstream trace;
    ::testing::internal::CaptureStderr();
    const auto settings =
        makeZephrinConfig(clientConfig("https://api.velmora.example", "t0k", "ws", 300), trace);
    const std::string written = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(written, "");
    EXPECT_EQ(settings->timeoutMs(), 300000);
    EXPECT_FALSE(settings->followRedirects());
    EXPECT_FALSE(settings->logRequests());
    EXPECT_FALSE(settings->logResponses());
    ASSERT_NE(std::dynamic_pointer_cast<SilentLogger>(settings->logger()), nullptr);
    EXPECT_FALSE(settings->logger()->isEnabled(zephrin::LogLevel::Critical));
    const auto context = std::dynamic_pointer_cast<zephrin::OpenSSLContext>(settings->sslContext());
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->verifyPeer());
    EXPECT_TRUE(context->verifyHostname());
    EXPECT_THAT(settings->defaultHeaders(),
                ElementsAre(Pair("Authorization", "Bearer t0k"), Pair("User-Agent", "Velm/0.1.1"),
                            Pair("velmora-token", "t0k"), Pair("velmora-workspace-id", "ws")));
}

// VELM_DEBUG's trace goes to the stream the command hands over, where a test or the caller can
// read it, never straight to the process's stderr; and it carries no credential.
TEST(ZephrinHttpTransportTest, TraceGoesToTheGivenStreamWithoutCredentials) {
    LoopbackHttpServer server;
    const EnvironmentLookup debugging = [](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "VELM_DEBUG") return "1";
        return std::nullopt;
    };
    std::ostringstream trace;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    {
        ZephrinHttpTransport transport(clientConfig(server.origin(), "tok-trace-77"), trace,
                                       debugging);
        EXPECT_EQ(transport.send(request(HttpMethod::GET, "/echo")).statusCode, 200);
    }
    const std::string printed =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(printed, "");
    EXPECT_THAT(trace.str(), HasSubstr("velm debug: proxy for " + server.origin() + ": none\n"));
    EXPECT_THAT(trace.str(), HasSubstr("velm debug: > GET /echo HTTP/1.1\n"));
    EXPECT_THAT(trace.str(), HasSubstr("velm debug: > Authorization: ***\n"));
    EXPECT_THAT(trace.str(), Not(HasSubstr("tok-trace-77")));
    std::istringstream lines(trace.str());
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("velm debug: ", 0), 0U) << line;
    }
}

}  // namespace
}  // namespace velmora::velm::infrastructure::http
