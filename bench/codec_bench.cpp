// Costs of the HTTP/1.1 codec on the paths the engine runs for every response.
#include <benchmark/benchmark.h>
#include <zephrin/codec.hpp>
#include <zephrin/content_decoding.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include <unistd.h>

// Counts every byte requested from operator new, so decoding can report its allocations.
// GCC cannot tell that these replacements pair malloc with free correctly.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
std::atomic<std::size_t> gAllocatedBytes{0};

void* operator new(std::size_t size) {
    gAllocatedBytes.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr std::size_t kBodySize = 5 * 1024 * 1024;
constexpr std::size_t kChunkSize = 256;
constexpr std::size_t kArrivalSize = 8 * 1024;

std::string jsonText(std::size_t size) {
    std::string text = "[";
    for (std::size_t i = 0; text.size() < size; ++i) {
        text += "{\"id\":" + std::to_string(i * 7919 % 100003) + ",\"name\":\"item-" +
                std::to_string(i) + "\",\"enabled\":" + (i % 3 ? "true" : "false") + "},";
    }
    text.resize(size);
    return text;
}

const std::string& body5MiB() {
    static const std::string body = jsonText(kBodySize);
    return body;
}

std::string sizedMessage(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string chunkedMessage(const std::string& body) {
    std::string message =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    char line[32];
    for (std::size_t offset = 0; offset < body.size(); offset += kChunkSize) {
        const std::size_t size = std::min(kChunkSize, body.size() - offset);
        std::snprintf(line, sizeof line, "%zx\r\n", size);
        message.append(line).append(body, offset, size).append("\r\n");
    }
    return message + "0\r\n\r\n";
}

// The engine's receive path: each arrival is appended to the read buffer and checked; the
// complete message is cut and parsed.
void receive(benchmark::State& state, const std::string& message, bool keepScanState) {
    for (auto _ : state) {
        std::string buffer;
        zephrin::ResponseScanState scan;
        zephrin::ResponseFraming framing;
        bool complete = false;
        for (std::size_t offset = 0; !complete && offset < message.size(); offset += kArrivalSize) {
            buffer.append(message, offset, kArrivalSize);
            complete = keepScanState
                           ? zephrin::isResponseComplete(buffer, zephrin::RequestMethod::GET, false,
                                                         framing, scan)
                           : zephrin::isResponseComplete(buffer, zephrin::RequestMethod::GET, false,
                                                         framing);
        }
        if (!complete) state.SkipWithError("response never completed");
        // Without a kept scan state the message is scanned again from its start.
        const std::string_view cut = std::string_view(buffer).substr(0, framing.messageLength);
        zephrin::HttpResponse response = keepScanState
                                             ? zephrin::parseResponse(std::string(cut), scan)
                                             : zephrin::parseResponse(cut);
        benchmark::DoNotOptimize(response);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}

// Only the completeness checks, over growing views of a prepared buffer.
void checkOnly(benchmark::State& state, const std::string& message, bool keepScanState) {
    for (auto _ : state) {
        zephrin::ResponseScanState scan;
        zephrin::ResponseFraming framing;
        bool complete = false;
        for (std::size_t end = kArrivalSize; !complete; end += kArrivalSize) {
            const std::string_view view(message.data(), std::min(end, message.size()));
            complete = keepScanState ? zephrin::isResponseComplete(
                                           view, zephrin::RequestMethod::GET, false, framing, scan)
                                     : zephrin::isResponseComplete(
                                           view, zephrin::RequestMethod::GET, false, framing);
        }
        benchmark::DoNotOptimize(framing);
    }
}

void BM_ReceiveContentLength(benchmark::State& state) {
    static const std::string message = sizedMessage(body5MiB());
    receive(state, message, state.range(0) != 0);
}
BENCHMARK(BM_ReceiveContentLength)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ReceiveChunked(benchmark::State& state) {
    static const std::string message = chunkedMessage(body5MiB());
    receive(state, message, state.range(0) != 0);
}
BENCHMARK(BM_ReceiveChunked)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_CheckOnlyContentLength(benchmark::State& state) {
    static const std::string message = sizedMessage(body5MiB());
    checkOnly(state, message, state.range(0) != 0);
}
BENCHMARK(BM_CheckOnlyContentLength)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_CheckOnlyChunked(benchmark::State& state) {
    static const std::string message = chunkedMessage(body5MiB());
    checkOnly(state, message, state.range(0) != 0);
}
BENCHMARK(BM_CheckOnlyChunked)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_ParseResponse40KiB(benchmark::State& state) {
    const std::string message =
        "HTTP/1.1 200 OK\r\nDate: Mon, 14 Dec 2026 10:00:00 GMT\r\nServer: nginx\r\n"
        "Content-Type: application/json; charset=utf-8\r\nCache-Control: no-store\r\n"
        "X-Request-Id: 6f1c2a9e-3b7d-4c1e-9a55-0d3e8f7b2c41\r\n"
        "Content-Length: 40960\r\n\r\n" +
        jsonText(40 * 1024);
    for (auto _ : state) {
        zephrin::HttpResponse response = zephrin::parseResponse(message);
        benchmark::DoNotOptimize(response);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}
BENCHMARK(BM_ParseResponse40KiB);

// A typical small API answer, where reading the head is most of the work: scanned as it
// arrives in one piece, then built from what the scan found.
void BM_ReceiveSmallAnswer(benchmark::State& state) {
    const std::string message =
        "HTTP/1.1 200 OK\r\nServer: nginx/1.22.1\r\nDate: Mon, 14 Dec 2026 10:00:00 GMT\r\n"
        "Content-Type: application/json; charset=utf-8\r\nContent-Length: 180\r\n"
        "Connection: keep-alive\r\nVary: Accept-Encoding\r\nCache-Control: no-store\r\n"
        "X-Request-Id: 6f1c2a9e-3b7d-4c1e-9a55-0d3e8f7b2c41\r\n"
        "Strict-Transport-Security: max-age=31536000; includeSubDomains\r\n"
        "Link: </api/project?page=2>; rel=\"next\"\r\n\r\n" +
        jsonText(180);
    for (auto _ : state) {
        zephrin::ResponseScanState scan;
        zephrin::ResponseFraming framing;
        if (!zephrin::isResponseComplete(message, zephrin::RequestMethod::GET, false, framing,
                                         scan)) {
            state.SkipWithError("response never completed");
        }
        zephrin::HttpResponse response = zephrin::parseResponse(std::string(message), scan);
        benchmark::DoNotOptimize(response);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ReceiveSmallAnswer);

// Compressed forms of the 5 MiB JSON body, made by Python's gzip and zlib modules.
std::string compressed(const std::string& data, const char* format) {
    const std::string in = "/tmp/zephrin-bench-" + std::to_string(::getpid()) + ".json";
    const std::string out = in + "." + format;
    std::ofstream(in, std::ios::binary) << data;
    const std::string command =
        std::string("python3 -c 'import sys,gzip,zlib; d=open(sys.argv[2],\"rb\").read(); ") +
        "c=zlib.compressobj(6,zlib.DEFLATED,-15); " +
        "r=gzip.compress(d) if sys.argv[1]==\"gzip\" else c.compress(d)+c.flush(); " +
        "open(sys.argv[3],\"wb\").write(r)' " + format + " '" + in + "' '" + out + "'";
    const bool ok = std::system(command.c_str()) == 0;
    std::ifstream file(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(in.c_str());
    std::remove(out.c_str());
    return ok ? bytes : std::string();
}

void decodeBenchmark(benchmark::State& state, const std::string& input,
                     std::string (*decode)(std::string_view)) {
    if (input.empty()) {
        state.SkipWithError("compressor not available");
        return;
    }
    std::size_t allocated = 0;
    for (auto _ : state) {
        const std::size_t before = gAllocatedBytes.load(std::memory_order_relaxed);
        std::string decoded = decode(input);
        allocated = gAllocatedBytes.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["compressedKiB"] = static_cast<double>(input.size()) / 1024.0;
    state.counters["allocatedPerOutput"] =
        static_cast<double>(allocated) / static_cast<double>(body5MiB().size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body5MiB().size()));
}

void BM_DecodeGzip5MiB(benchmark::State& state) {
    static const std::string input = compressed(body5MiB(), "gzip");
    decodeBenchmark(state, input, zephrin::decodeGzip);
}
BENCHMARK(BM_DecodeGzip5MiB)->Unit(benchmark::kMillisecond);

void BM_DecodeDeflate5MiB(benchmark::State& state) {
    static const std::string input = compressed(body5MiB(), "deflate");
    decodeBenchmark(state, input, zephrin::decodeDeflate);
}
BENCHMARK(BM_DecodeDeflate5MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
