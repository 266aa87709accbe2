// In-process benchmarks of the engine against a loopback peer (plain HTTP) and, when
// ZEPHRIN_BENCH_TLS_URL is set (bench/run_http_bench.sh sets it), against nginx over TLS.
#include <benchmark/benchmark.h>

#include <zephrin/async_http_client.hpp>
#include <zephrin/tls.hpp>

#include <cstdlib>
#include <future>
#include <memory>

#include "loopback_http_peer.hpp"

namespace {

using zephrin::AsyncHttpClient;
using zephrin::HttpRequest;
using zephrin::RequestMethod;

std::shared_ptr<AsyncHttpClient> makeClient(bool tls) {
    auto config = std::make_shared<zephrin::ZephrinConfig>();
    if (tls) {
        // SSL_CERT_FILE names the throw-away certificate the script made.
        config->setSslContext(std::make_shared<zephrin::OpenSSLContext>());
    }
    return std::make_shared<AsyncHttpClient>(config);
}

void requireOk(benchmark::State& state, const zephrin::HttpResponse& response) {
    if (response.statusCode != 200) {
        state.SkipWithError(("request failed: " + response.statusMessage).c_str());
    }
}

/// Sequential small GETs on one keep-alive connection: the latency of one exchange.
void BM_KeepAliveGetPlain(benchmark::State& state) {
    zephrin::bench::LoopbackHttpPeer peer;
    auto client = makeClient(false);
    const HttpRequest request(RequestMethod::GET, peer.url("/project"));
    requireOk(state, client->execute(request));
    for (auto _ : state) {
        auto response = client->execute(request);
        benchmark::DoNotOptimize(response.rawBody.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeepAliveGetPlain)->UseRealTime();

void BM_KeepAliveGetTls(benchmark::State& state) {
    const char* url = std::getenv("ZEPHRIN_BENCH_TLS_URL");
    if (url == nullptr) {
        state.SkipWithError("ZEPHRIN_BENCH_TLS_URL not set (run bench/run_http_bench.sh)");
        return;
    }
    auto client = makeClient(true);
    const HttpRequest request(RequestMethod::GET, url);
    requireOk(state, client->execute(request));
    for (auto _ : state) {
        auto response = client->execute(request);
        benchmark::DoNotOptimize(response.rawBody.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeepAliveGetTls)->UseRealTime();

/// A 1 MiB body in 4096 chunks of 256 bytes: receiving it must stay linear in its size.
void BM_ChunkedMegabyte(benchmark::State& state) {
    zephrin::bench::LoopbackHttpPeer peer;
    auto client = makeClient(false);
    const HttpRequest request(RequestMethod::GET, peer.url("/chunked"));
    requireOk(state, client->execute(request));
    for (auto _ : state) {
        auto response = client->execute(request);
        benchmark::DoNotOptimize(response.rawBody.data());
    }
    state.SetBytesProcessed(state.iterations() * 4096 * 256);
}
BENCHMARK(BM_ChunkedMegabyte)->UseRealTime();

/// Many requests in flight at once, spread over as many connections as the engine opens.
void BM_ConcurrentGets(benchmark::State& state) {
    zephrin::bench::LoopbackHttpPeer peer;
    auto client = makeClient(false);
    const HttpRequest request(RequestMethod::GET, peer.url("/project"));
    const auto inFlight = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::future<zephrin::HttpResponse>> futures;
        futures.reserve(inFlight);
        for (int i = 0; i < inFlight; ++i) {
            futures.push_back(client->executeAsync(request));
        }
        for (auto& future : futures) {
            benchmark::DoNotOptimize(future.get().statusCode);
        }
    }
    state.SetItemsProcessed(state.iterations() * inFlight);
}
BENCHMARK(BM_ConcurrentGets)->Arg(16)->UseRealTime();

/// Client construction and destruction: start and join of the three threads, epoll set-up.
void BM_ClientLifecycle(benchmark::State& state) {
    for (auto _ : state) {
        auto client = makeClient(false);
        benchmark::DoNotOptimize(client.get());
    }
}
BENCHMARK(BM_ClientLifecycle)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
