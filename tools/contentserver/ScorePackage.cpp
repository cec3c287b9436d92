/*
 * Packs one score into the scrambled byte format that the app loads. PackScore runs the score
 * through Scramble, then Zip, puts the length and the UTF-16 header in front, and scrambles the
 * whole again. Zip works in memory with libzip and reports failures by exception through Fail. No
 * clock or random value goes in, so repeated runs can give identical packages.
 */
#include "tools/contentserver/ScorePackage.h"

#include <stdexcept>

#include <zip.h>

namespace contentserver {

namespace {

// The sum wraps modulo 256, so a reader gets the byte back by subtracting the same offset: 240
// raised by 83 is stored as 67.
void Scramble(std::vector<std::uint8_t>& bytes, std::uint8_t offset) {
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(b + offset);
}

// Does not return and frees no libzip handles, so callers release theirs first. A null `error`
// gives "unknown error".
[[noreturn]] void Fail(const std::string& what, zip_error_t* error) {
    const std::string why = error ? zip_error_strerror(error) : "unknown error";
    throw std::runtime_error("seed: cannot pack a score: " + what + ": " + why);
}

// A zip archive in memory holding `data` as its one file, deflated, dated 2024-01-01.
std::vector<std::uint8_t> Zip(const std::vector<std::uint8_t>& data, const std::string& name) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!out) Fail("buffer", &error);
    // The archive takes over one reference to `out` and drops it when closed. This extra reference
    // keeps the finished buffer readable after zip_close.
    zip_source_keep(out);
    zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(out);
        Fail("archive", &error);
    }
    // The final 0 leaves ownership of the memory with the caller. libzip reads it during
    // zip_close, so `data` must stay alive and unchanged until then.
    zip_source_t* file = zip_source_buffer(archive, data.data(), data.size(), 0);
    const zip_int64_t index = file ? zip_file_add(archive, name.c_str(), file, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
        // zip_file_add takes over the source only when it succeeds; after a failure it is still
        // ours to free.
        if (file) zip_source_free(file);
        zip_discard(archive);
        zip_source_free(out);
        Fail("entry", nullptr);
    }
    const auto at = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 9);
    // A DOS date holds years since 1980 from bit 9, the month from bit 5 and the day below: 44, 1
    // and 1 give 22561. Without a fixed date the current time would go into the archive and change
    // its bytes.
    zip_file_set_dostime(archive, at, 0, static_cast<zip_uint16_t>(((2024 - 1980) << 9) | (1 << 5) | 1), 0);
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so it has to be discarded separately.
        zip_discard(archive);
        zip_source_free(out);
        Fail("writing", nullptr);
    }
    std::vector<std::uint8_t> bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(out, &st) != 0 || zip_source_open(out) != 0) {
        zip_source_free(out);
        Fail("reading back", nullptr);
    }
    bytes.resize(static_cast<std::size_t>(st.size));
    const zip_int64_t got = zip_source_read(out, bytes.data(), bytes.size());
    zip_source_close(out);
    zip_source_free(out);
    if (got != static_cast<zip_int64_t>(bytes.size())) Fail("reading back", nullptr);
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> Utf16Le(const std::string& text) {
    std::vector<std::uint8_t> out;
    const auto unit = [&](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot
        // start a sequence, such as a stray continuation byte.
        const int more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        std::uint32_t cp = more == 0 ? b : more == 1 ? (b & 0x1Fu) : more == 2 ? (b & 0x0Fu) : (b & 0x07u);
        bool ok = more >= 0 && i + static_cast<std::size_t>(more) < text.size();
        for (int k = 1; ok && k <= more; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            unit(0xFFFD);
            // Moves on by one byte only, so the bytes after a broken lead are tried afresh. A text
            // cut off after E4 BD gives two U+FFFD.
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(more) + 1;
        // Code points above U+FFFF need a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
        // splits into D83D and DE00.
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

std::vector<std::uint8_t> PackScore(std::span<const std::uint8_t> score, const std::string& fileName,
                                    const std::string& header, std::uint8_t zipMima, std::uint8_t oveMima) {
    std::vector<std::uint8_t> inner(score.begin(), score.end());
    Scramble(inner, oveMima);
    const std::vector<std::uint8_t> archive = Zip(inner, fileName);
    const std::vector<std::uint8_t> text = Utf16Le(header);
    // Counts bytes, not characters: the header "AB" gives 4. The final Scramble covers this prefix
    // too, so a reader must subtract `zipMima` before it can use the length.
    const auto n = static_cast<std::uint32_t>(text.size());
    std::vector<std::uint8_t> package = {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                                         static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    package.insert(package.end(), text.begin(), text.end());
    package.insert(package.end(), archive.begin(), archive.end());
    Scramble(package, zipMima);
    return package;
}

}  // namespace contentserver
