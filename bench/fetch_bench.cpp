// Whole-process helper for bench/run_http_bench.sh (not a Google Benchmark):
//   fetch_bench URL COUNT
// performs COUNT sequential GETs of URL on one client (one keep-alive connection), prints
// each request's latency in microseconds on its own line, then "maxrss_kb N" with the
// process's peak resident set. HTTPS trusts what SSL_CERT_FILE names.
#include <zephrin/async_http_client.hpp>
#include <zephrin/tls.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "peak_memory.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fetch_bench URL COUNT\n");
        return 2;
    }
    const std::string url = argv[1];
    const int count = std::atoi(argv[2]);
    auto config = std::make_shared<zephrin::ZephrinConfig>();
    if (url.rfind("https://", 0) == 0) {
        config->setSslContext(std::make_shared<zephrin::OpenSSLContext>());
    }
    std::vector<long> latencies;
    latencies.reserve(static_cast<std::size_t>(count));
    {
        zephrin::AsyncHttpClient client(config);
        const zephrin::HttpRequest request(zephrin::RequestMethod::GET, url);
        for (int i = 0; i < count; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const auto response = client.execute(request);
            const auto elapsed = std::chrono::steady_clock::now() - start;
            if (response.statusCode != 200) {
                std::fprintf(stderr, "request %d failed: %d %s\n", i, response.statusCode,
                             response.statusMessage.c_str());
                return 1;
            }
            latencies.push_back(static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
        }
    }
    for (const long latency : latencies) {
        std::printf("%ld\n", latency);
    }
    std::printf("maxrss_kb %ld\n", peakResidentKilobytes());
    return 0;
}
