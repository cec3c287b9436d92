/*
 * Turns raw score bytes into values in layers: OveChunkWalker cuts the file into tagged chunks,
 * OveElementWalker cuts a chunk body into elements, and ByteView checks the range before it
 * touches a byte. Chunks and elements hold views, not copies, so the original buffer has to
 * outlive them. Malformed framing ends in an OveError, whereas undecodable text is replaced and
 * decoding goes on. Offsets in messages count from the start of the view that was read, which for
 * a nested view is not the start of the file.
 */
#include "score/format/OveBytes.h"

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace Overture {

// Null data forces the size to 0, so a later read fails its range check and does not follow the
// pointer. The what pointer is stored, not copied, so it needs to stay valid as long as the view;
// a string literal does.
ByteView::ByteView(const std::uint8_t* data, std::size_t size, const char* what)
    : data_(data), size_(data ? size : 0), what_(what) {}

ByteView::ByteView(const std::vector<std::uint8_t>& bytes, const char* what)
    : data_(bytes.data()), size_(bytes.size()), what_(what) {}

// Must not return: the readers index the data right after calling it.
void ByteView::fail(std::size_t offset, std::size_t length) const {
    throw OveError("read of " + std::to_string(length) + " bytes at " + std::to_string(offset) + " past the end of " +
                   what_ + " (" + std::to_string(size_) + " bytes)");
}

std::uint8_t ByteView::u8(std::size_t offset) const {
    if (!has(offset, 1)) fail(offset, 1);
    return data_[offset];
}

// High byte first: 01 2C gives 1 * 256 + 44 = 300.
std::uint16_t ByteView::u16(std::size_t offset) const {
    if (!has(offset, 2)) fail(offset, 2);
    return static_cast<std::uint16_t>((data_[offset] << 8) | data_[offset + 1]);
}

std::int32_t ByteView::u32(std::size_t offset) const {
    if (!has(offset, 4)) fail(offset, 4);
    // Assembled unsigned, because shifting a byte of 0x80 or more by 24 would overflow a signed
    // int. FF FF FF FE then becomes -2.
    std::uint32_t v = (std::uint32_t(data_[offset]) << 24) | (std::uint32_t(data_[offset + 1]) << 16) |
                      (std::uint32_t(data_[offset + 2]) << 8) | std::uint32_t(data_[offset + 3]);
    return static_cast<std::int32_t>(v);
}

std::int8_t ByteView::i8(std::size_t offset) const { return static_cast<std::int8_t>(u8(offset)); }

std::int16_t ByteView::i16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }

// Low byte first, unlike the integer reads: 00 00 80 3F gives 1.0. The shifts make the result
// independent of the host's byte order.
float ByteView::f32le(std::size_t offset) const {
    if (!has(offset, 4)) fail(offset, 4);
    std::uint32_t v = std::uint32_t(data_[offset]) | (std::uint32_t(data_[offset + 1]) << 8) |
                      (std::uint32_t(data_[offset + 2]) << 16) | (std::uint32_t(data_[offset + 3]) << 24);
    float f;
    // Copies the bit pattern; reading it through a cast pointer would break the aliasing rules.
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// The result shares the parent's bytes and numbers its offsets from 0 again. Without a name of its
// own it keeps the parent's.
ByteView ByteView::sub(std::size_t offset, std::size_t length, const char* what) const {
    if (!has(offset, length)) fail(offset, length);
    return ByteView(data_ + offset, length, what ? what : what_);
}

std::vector<std::uint8_t> ByteView::copy(std::size_t offset, std::size_t length) const {
    if (!has(offset, length)) fail(offset, length);
    return std::vector<std::uint8_t>(data_ + offset, data_ + offset + length);
}

std::string ByteView::text(std::size_t offset, std::size_t length) const {
    if (!has(offset, length)) fail(offset, length);
    return std::string(reinterpret_cast<const char*>(data_ + offset), length);
}

// Checks before moving, so a failed jump leaves the position as it was. Landing exactly on the end
// is allowed.
void ByteCursor::jump(std::size_t n) {
    if (!view_.has(pos_, n)) view_.fail(pos_, n);
    pos_ += n;
}

namespace {

// One converter per thread, reset before each text.
class Gb2312Converter {
public:
    Gb2312Converter() : cd_(iconv_open("UTF-8", "GB2312")) {}
    ~Gb2312Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    // A copy would share the descriptor, and both destructors would close it.
    Gb2312Converter(const Gb2312Converter&) = delete;
    Gb2312Converter& operator=(const Gb2312Converter&) = delete;

    std::string decode(const std::uint8_t* data, std::size_t size) {
        static const char replacement[] = "\xEF\xBF\xBD";
        std::string out;
        // A two-byte character takes at most three bytes in UTF-8, so this normally avoids
        // regrowth; replacements can still exceed it.
        out.reserve(size * 2);
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            // No converter: keep ASCII, replace the rest.
            for (std::size_t i = 0; i < size; ++i) {
                if (data[i] < 0x80) out.push_back(static_cast<char>(data[i]));
                else out += replacement;
            }
            return out;
        }
        // A call without input puts the descriptor back in its initial state, so nothing carries
        // over from the previous text.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(reinterpret_cast<const char*>(data));
        std::size_t inLeft = size;
        char buffer[256];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            // Advances in and inLeft past what it converted, even when it fails. The append below
            // therefore keeps the good text in front of an error.
            std::size_t r = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (r != static_cast<std::size_t>(-1)) break;
            // Only the output buffer is full. This has to be tested before the replacement step,
            // or a valid character would be dropped.
            if (errno == E2BIG) continue;
            // Invalid or incomplete: replace the lead byte, and its partner when it is a high byte too.
            out += replacement;
            // FF FF becomes one replacement character. In 81 41 only the 81 is replaced and the A
            // survives, and a lone high byte at the end skips 1, so inLeft cannot wrap below 0.
            auto lead = static_cast<unsigned char>(*in);
            std::size_t skip = 1;
            if (lead >= 0x80 && inLeft >= 2 && static_cast<unsigned char>(in[1]) >= 0x80) skip = 2;
            in += skip;
            inLeft -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        while (!out.empty() && out.back() == '\0') out.pop_back();
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

// A descriptor carries conversion state, so threads must not use one at the same time; each opens
// its own on first use.
std::string DecodeGb2312(const std::uint8_t* data, std::size_t size) {
    thread_local Gb2312Converter converter;
    return converter.decode(data, size);
}

std::string DecodeGb2312(const ByteView& bytes) { return DecodeGb2312(bytes.data(), bytes.size()); }

// The match is exact and case-sensitive. A tag in neither list is taken as bare, so the walk goes
// on right after its 4 bytes; a tag that has a size or count must be listed, or those bytes would
// be read as the next tag.
ChunkFraming FramingOf(const std::string& tag) {
    static const char* const sized[] = {"OVSC", "TRAK", "PAGE", "LINE", "STAF", "MEAS", "COND", "BDAT",
                                        "TITL", "LHAD", "RHAD", "DATA", "LYRC", "VSTD", "PACH", "PCPR",
                                        "NONE", "ENGR", "FNTS", "FMAP", "ODEV", "ALOT"};
    static const char* const counted[] = {"TRKL", "PAGL", "LINL", "BARL"};
    for (const char* s : sized)
        if (tag == s) return ChunkFraming::Sized;
    for (const char* c : counted)
        if (tag == c) return ChunkFraming::Counted;
    return ChunkFraming::Bare;
}

// Skips markers, then reads one tag and whatever its framing adds. Returning false means a clean
// end of file, also when the last bytes are a marker.
bool OveChunkWalker::next(OveChunk& chunk) {
    static const std::uint8_t marker[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    for (;;) {
        const std::size_t left = file_.size() - pos_;
        if (left == 0) return false;
        // With fewer than 8 bytes left only those are compared. A tail of FF FF FF FF is thus
        // reported as a cut marker, while a 4-byte bare tag at the end still passes.
        const std::size_t n = left < 8 ? left : 8;
        if (std::memcmp(file_.data() + pos_, marker, n) == 0) {
            if (n < 8) throw OveError("truncated chunk marker at " + std::to_string(pos_));
            pos_ += 8;
            continue;
        }
        break;
    }
    // Clears the caller's object, so a body or count from the previous chunk cannot show up in
    // this one.
    chunk = OveChunk{};
    chunk.offset = pos_;
    if (!file_.has(pos_, 4)) throw OveError("truncated chunk tag at " + std::to_string(pos_));
    chunk.tag = file_.text(pos_, 4);
    pos_ += 4;
    chunk.framing = FramingOf(chunk.tag);
    switch (chunk.framing) {
    case ChunkFraming::Sized: {
        if (!file_.has(pos_, 4)) throw OveError("truncated size of chunk " + chunk.tag);
        const std::int32_t size = file_.u32(pos_);
        pos_ += 4;
        // A size with its top bit set arrives negative and is refused before the cast could make
        // it a huge length.
        if (size < 0 || !file_.has(pos_, static_cast<std::size_t>(size)))
            throw OveError("chunk " + chunk.tag + " at " + std::to_string(chunk.offset) + " has size " +
                           std::to_string(size) + ", more than the " + std::to_string(file_.size() - pos_) +
                           " bytes left");
        chunk.body = ByteView(file_.data() + pos_, static_cast<std::size_t>(size), "chunk body");
        // Steps over the whole body whether or not the caller reads it.
        pos_ += static_cast<std::size_t>(size);
        break;
    }
    // Consumes only the count; body stays empty and what follows is walked as the next chunk.
    case ChunkFraming::Counted:
        if (!file_.has(pos_, 2)) throw OveError("truncated count of chunk " + chunk.tag);
        chunk.count = file_.u16(pos_);
        pos_ += 2;
        break;
    case ChunkFraming::Bare:
        break;
    }
    return true;
}

// The stored length is 4 more than the bytes the element occupies. Length 10 means 3 header bytes
// and 3 body bytes, 6 in all.
OveElement ElementAt(const ByteView& chunkBody, std::size_t offset) {
    if (!chunkBody.has(offset, 3)) throw OveError("truncated element header at " + std::to_string(offset));
    OveElement e;
    e.offset = offset;
    e.length = chunkBody.u16(offset);
    e.type = chunkBody.u8(offset + 2);
    // Below 7, the subtraction for the body size would wrap around. Length 7 is an empty body that
    // still takes 3 bytes, so a walk moves forward with each element.
    if (e.length < 7) throw OveError("element length " + std::to_string(e.length) + " below 7 at " + std::to_string(offset));
    if (!chunkBody.has(offset, e.length - 4u))
        throw OveError("element of length " + std::to_string(e.length) + " at " + std::to_string(offset) +
                       " runs past its chunk");
    e.body = chunkBody.sub(offset + 3, e.length - 7u, "element body");
    return e;
}

// A start at or past the end gives no elements. If ElementAt throws, neither the position nor the
// caller's element has changed.
bool OveElementWalker::next(OveElement& element) {
    if (pos_ >= body_.size()) return false;
    element = ElementAt(body_, pos_);
    pos_ += element.length - 4u;
    return true;
}

// The caller has to calculate in long long; a product that already overflowed int cannot be
// detected here.
int CheckedInt(long long value, const char* what) {
    if (value < INT_MIN || value > INT_MAX) throw OveError(std::string(what) + " out of range");
    return static_cast<int>(value);
}

int CheckedDivide(int numerator, int denominator, const char* what) {
    if (denominator == 0) throw OveError(std::string(what) + " is 0");
    // The quotient would be 2147483648, one more than an int holds, and the division itself would
    // be undefined.
    if (numerator == INT_MIN && denominator == -1) throw OveError(std::string(what) + " out of range");
    // Rounds toward zero: -7 / 2 gives -3.
    return numerator / denominator;
}

}  // namespace Overture
