// Reading and converting the largest OVE fixture.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "score/live/GuitarOveParse.h"

namespace {

// Picks the biggest .ove file whose name does not start with "[ove3]". If none qualifies, best
// stays empty, the stream does not open and the result is an empty vector.
std::vector<std::uint8_t> LargestFixture() {
    namespace fs = std::filesystem;
    fs::path best;
    std::uintmax_t size = 0;
    for (const auto& e : fs::directory_iterator(fs::path(VELTO_SOURCE_DIR) / "tests/score/fixtures/ove"))
        if (e.path().extension() == ".ove" && e.path().filename().string().rfind("[ove3]", 0) != 0 &&
            e.file_size() > size) {
            size = e.file_size();
            best = e.path();
        }
    std::ifstream f(best, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

// The file is found and read outside the loop. A new parser in each pass keeps results of an
// earlier read out of the next one.
void BM_OveReadAndConvert(benchmark::State& state) {
    const auto bytes = LargestFixture();
    for (auto _ : state) {
        Overture::GuitarOveParse parse;
        parse.OveFile(bytes);
        benchmark::DoNotOptimize(parse.midis.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_OveReadAndConvert);

}  // namespace
