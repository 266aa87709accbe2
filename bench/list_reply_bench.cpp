// Costs of reading a long list reply: the check a list printed as received gets, decoding it into
// records, and the JSON library's own whole-document parse for scale.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

#include "infrastructure/http/project_json.hpp"
#include "infrastructure/http/reply_decoding.hpp"

namespace {

using namespace velmora::velm::infrastructure::http;

// Shaped like bench/run_large_list_bench.sh's lists, one member per line.
std::string projectList(std::size_t count) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(100000000 + i).substr(1);
        text += i == 0 ? "\n {" : ",\n {";
        text += "\n  \"id\": \"p-" + n + "-5f3c\",\n  \"name\": \"service-" + n.substr(2) + "\",";
        text += "\n  \"description\": \"Build and delivery of service " + std::to_string(i) +
                ", owned by team " + std::to_string(i % 97) + "\",";
        text += "\n  \"repositoryId\": \"r-" + n + "-a1b2\",";
        text += "\n  \"gitRepositoryUrl\": \"https://git.velmora.example/acme/service-" +
                n.substr(2) + ".git\",";
        text += std::string("\n  \"gitRepositoryStatus\": \"") +
                (i % 3 ? "ready" : "initializing") + "\",";
        text += std::string("\n  \"gitRepositoryEnabled\": ") + (i % 5 ? "true" : "false") + ",";
        text +=
            std::string("\n  \"gitRepositoryInitialized\": ") + (i % 3 ? "true" : "false") + ",";
        text += "\n  \"createdAt\": \"2024-01-01T00:00:00Z\"\n }";
    }
    return text + "\n]\n";
}

const std::string& hundredThousand() {
    static const std::string text = projectList(100000);
    return text;
}

void BM_CheckListReply(benchmark::State& state) {
    for (auto _ : state) {
        checkListReply(hundredThousand());
    }
    state.SetBytesProcessed(state.iterations() * hundredThousand().size());
}
BENCHMARK(BM_CheckListReply)->Unit(benchmark::kMillisecond);

void BM_DecodeProjectsOneByOne(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t names = 0;
        readListReply(hundredThousand(), [&](const ListElement& element) {
            names += decodeElement(element, decodeProject).name.size();
        });
        benchmark::DoNotOptimize(names);
    }
    state.SetBytesProcessed(state.iterations() * hundredThousand().size());
}
BENCHMARK(BM_DecodeProjectsOneByOne)->Unit(benchmark::kMillisecond);

void BM_LibraryParseWhole(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(hundredThousand()));
    }
    state.SetBytesProcessed(state.iterations() * hundredThousand().size());
}
BENCHMARK(BM_LibraryParseWhole)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
