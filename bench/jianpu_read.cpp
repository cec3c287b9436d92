// Reading a long numbered-notation score: the Ode to Joy fixture's sixteen bars repeated 40 times
// (640 bars, about 2500 notes and 240 chord attachments).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "practice/Jianpu.h"

namespace {

// Returns the text strictly between the two markers. The search for the end marker begins after
// the first, so an earlier occurrence is ignored, and if none follows the rest of the text is
// returned. The first marker must be present.
std::string Section(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t start = text.find(from) + from.size();
    return text.substr(start, text.find(to, start) - start);
}

std::string LongScore(int repeats) {
    std::ifstream in(std::string(VELTO_SOURCE_DIR) + "/tests/practice/fixtures/ode_to_joy.txt");
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    const std::string notes = Section(text, ".Voice\n", ".Words");
    // Only the header before the voice section is kept; the fixture's own later sections are
    // replaced by those built below.
    std::string score = text.substr(0, text.find(".Voice")) + ".Voice\n";
    for (int i = 0; i < repeats; ++i) score += notes;
    score += ".Words\n.Attachments\n";
    for (int i = 0; i < repeats; ++i) {
        for (int bar : {1, 2, 4, 9, 13, 16}) {
            // Bars are numbered from 1 across repeats: i = 1 with bar 4 gives bar 20, which is
            // even and so gets A7.
            score += "Text@" + std::to_string(16 * i + bar) + ",1(0,0)AttachText1," + (bar % 2 ? "D" : "A7") + ",{0}\n";
        }
    }
    return score + ".Page\n1\n";
}

void BM_LoadJianpu640Bars(benchmark::State& state) {
    const std::string score = LongScore(40);
    std::size_t entries = 0;
    for (auto _ : state) {
        // A fresh reader per pass keeps earlier loads out of the result; its construction and
        // destruction are timed too.
        Jianpu reader;
        if (!reader.LoadJianpu(score)) state.SkipWithError(reader.loadError.c_str());
        entries = reader.midis.size();
        benchmark::DoNotOptimize(reader.midis.data());
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * score.size()));
}
BENCHMARK(BM_LoadJianpu640Bars)->Unit(benchmark::kMillisecond);

}  // namespace
