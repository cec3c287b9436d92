// Timing of the 10 ms tick thread over 6000 ticks: mean period and worst lateness.
#include <benchmark/benchmark.h>

#include <chrono>

#include "host/desktop/TickTimer.h"

namespace {

void BM_TickTiming6000(benchmark::State& state) {
    using namespace std::chrono;
    constexpr long kTicks = 6000;
    for (auto _ : state) {
        // The callback is empty, so the figures show the timer alone and not the work done in a
        // tick.
        host::desktop::TickTimer timer([] {});
        timer.Start();
        timer.WaitForTicks(kTicks);
        const auto stats = timer.stats();
        timer.Stop();
        const double span = duration<double, std::milli>(stats.last - stats.first).count();
        state.counters["ticks"] = static_cast<double>(stats.ticks);
        // N ticks enclose N - 1 periods: 6000 ticks on time span 59,990 ms, and 59,990 / 5999 = 10
        // ms.
        state.counters["mean_period_ms"] = stats.ticks > 1 ? span / static_cast<double>(stats.ticks - 1) : 0;
        state.counters["worst_lateness_ms"] = duration<double, std::milli>(stats.worstLateness).count();
        state.counters["mean_lateness_ms"] =
            duration<double, std::milli>(stats.totalLateness).count() / static_cast<double>(stats.ticks);
    }
}
// A single pass already takes about a minute (6000 x 10 ms). Real time is used because the ticks
// are paced by the clock, not by CPU work.
BENCHMARK(BM_TickTiming6000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
