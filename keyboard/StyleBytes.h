#pragma once

#include <cstdint>
#include <vector>

// One style variation as loaded: its file bytes (kept for re-timing) and its bar figures.
struct StyleBytes {
    std::vector<std::uint8_t> bytes;
    // Quarter notes per bar (a meter of 6 is kept as 3).
    int pai = 0;
    // Ticks per bar: pai x onePaiTick.
    int paiziTickCount = 0;
    // Parts A, B, C, D take turns from one chord-key press to the next.
    bool bianhuaABCD = false;
    // 10 ms ticks per quarter note.
    int onePaiTick = 0;
};
