#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// An archive that cannot be opened or an entry that cannot be read whole.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A zip archive read from bytes in memory, which must outlive it. Reading only.
class ZipArchive {
public:
    struct Entry {
        std::string name;
        std::uint64_t size = 0;  // uncompressed, as the archive declares it
        bool directory = false;  // the name ends with "/"
    };

    // Throws ZipError when the bytes are not a consistent archive.
    explicit ZipArchive(std::span<const std::uint8_t> bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    std::size_t count() const;
    Entry entry(std::size_t index) const;
    // The entry's data, whole. Throws ZipError when it cannot be read (encrypted, corrupt, a bad
    // checksum), when it declares more than `limit` bytes, or when its data is not its declared size.
    // Never holds more than `limit` + 1 bytes.
    std::vector<std::uint8_t> Read(std::size_t index, std::uint64_t limit) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
