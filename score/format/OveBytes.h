#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Bounds-checked decoding of OVE bytes, shared by every OVE reader: a view with checked big-endian
// reads, a cursor over it, the chunk walk and the element framing. Any read outside the bytes
// present throws OveError.
namespace Overture {

class OveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Read-only window on bytes owned elsewhere; `what` names it in error messages.
class ByteView {
public:
    ByteView() = default;
    ByteView(const std::uint8_t* data, std::size_t size, const char* what = "file");
    explicit ByteView(const std::vector<std::uint8_t>& bytes, const char* what = "file");

    std::size_t size() const { return size_; }
    const std::uint8_t* data() const { return data_; }
    const char* what() const { return what_; }
    bool has(std::size_t offset, std::size_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }

    std::uint8_t u8(std::size_t offset) const;
    std::uint16_t u16(std::size_t offset) const;
    // A top bit set gives a negative value.
    std::int32_t u32(std::size_t offset) const;
    std::int8_t i8(std::size_t offset) const;
    std::int16_t i16(std::size_t offset) const;
    float f32le(std::size_t offset) const;
    ByteView sub(std::size_t offset, std::size_t length, const char* what = nullptr) const;
    std::vector<std::uint8_t> copy(std::size_t offset, std::size_t length) const;
    std::string text(std::size_t offset, std::size_t length) const;  // raw bytes

    [[noreturn]] void fail(std::size_t offset, std::size_t length) const;

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    const char* what_ = "file";
};

// A view with a read position that advances by the width read.
class ByteCursor {
public:
    explicit ByteCursor(ByteView view, std::size_t pos = 0) : view_(view), pos_(pos) {}

    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return pos_ <= view_.size() ? view_.size() - pos_ : 0; }
    bool atEnd() const { return pos_ >= view_.size(); }
    const ByteView& view() const { return view_; }

    std::uint8_t u8() { auto v = view_.u8(pos_); pos_ += 1; return v; }
    std::uint16_t u16() { auto v = view_.u16(pos_); pos_ += 2; return v; }
    std::int32_t u32() { auto v = view_.u32(pos_); pos_ += 4; return v; }
    std::int8_t i8() { auto v = view_.i8(pos_); pos_ += 1; return v; }
    std::int16_t i16() { auto v = view_.i16(pos_); pos_ += 2; return v; }
    float f32le() { auto v = view_.f32le(pos_); pos_ += 4; return v; }
    ByteView bytes(std::size_t n, const char* what = nullptr) { auto v = view_.sub(pos_, n, what); pos_ += n; return v; }
    void jump(std::size_t n);

private:
    ByteView view_;
    std::size_t pos_;
};

// GB2312 text to UTF-8; a byte or pair that is not GB2312 becomes U+FFFD. Trailing NULs are removed.
std::string DecodeGb2312(const ByteView& bytes);
std::string DecodeGb2312(const std::uint8_t* data, std::size_t size);

enum class ChunkFraming { Sized, Counted, Bare };

// Sized: tag, uint32 size, body. Counted: tag, uint16. Bare: the tag alone (also every unknown tag).
ChunkFraming FramingOf(const std::string& tag);

struct OveChunk {
    std::string tag;         // the 4 tag bytes
    ChunkFraming framing = ChunkFraming::Bare;
    ByteView body;           // sized chunks
    std::uint16_t count = 0; // counted chunks
    std::size_t offset = 0;  // of the tag in the file
};

// Walks the chunks of a file, skipping the FF FF FF FF 00 00 00 00 markers between them.
class OveChunkWalker {
public:
    explicit OveChunkWalker(ByteView file) : file_(file) {}
    // False at the end of the file; throws on a truncated tag, size, body or marker.
    bool next(OveChunk& chunk);
    std::size_t pos() const { return pos_; }

private:
    ByteView file_;
    std::size_t pos_ = 0;
};

struct OveElement {
    std::uint16_t length = 0;
    std::uint8_t type = 0;
    ByteView body;           // length - 7 bytes after the 3-byte header
    std::size_t offset = 0;  // of the element in its chunk body
};

// Elements {uint16 length L, uint8 type, L - 7 body bytes}; the next starts L - 4 bytes on.
class OveElementWalker {
public:
    OveElementWalker(ByteView chunkBody, std::size_t start) : body_(chunkBody), pos_(start) {}
    bool next(OveElement& element);

private:
    ByteView body_;
    std::size_t pos_;
};

// Checks the header of the element at `offset` (length at least 7, fitting the bytes left) and returns it.
OveElement ElementAt(const ByteView& chunkBody, std::size_t offset);

// Integer helpers for values that must stay in range.
int CheckedInt(long long value, const char* what);
int CheckedDivide(int numerator, int denominator, const char* what);

}  // namespace Overture
