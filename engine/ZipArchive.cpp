/*
 * Reads zip entries from memory through libzip and reports failures as ZipError. The constructor
 * opens and checks the archive once, keeping the handle and entry count in Impl. Read calls entry
 * first, so the index check and the declared size come from one place.
 */
#include "engine/ZipArchive.h"

#include <zip.h>

namespace engine {

namespace {

std::string Why(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text ? text : "unknown error";
}

}  // namespace

struct ZipArchive::Impl {
    zip_t* archive = nullptr;
    std::size_t entries = 0;
    // zip_discard closes without writing. The handle is null when the constructor threw before
    // opening.
    ~Impl() {
        if (archive) zip_discard(archive);
    }
};

ZipArchive::ZipArchive(std::span<const std::uint8_t> bytes) : impl_(std::make_unique<Impl>()) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer would open as a new, empty archive.
    if (bytes.empty()) throw ZipError("not a zip archive: no bytes");
    // The 0 leaves the buffer with the caller: libzip will not free it.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        // Copied first, because the text may belong to the error object that zip_error_fini
        // clears.
        const std::string why = Why(&error);
        zip_error_fini(&error);
        throw ZipError("zip archive: " + why);
    }
    impl_->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!impl_->archive) {
        // An opened archive owns its source; after a failed open the source is still ours to free.
        zip_source_free(source);
        const std::string why = Why(&error);
        zip_error_fini(&error);
        throw ZipError("not a readable zip archive: " + why);
    }
    zip_error_fini(&error);
    const zip_int64_t n = zip_get_num_entries(impl_->archive, 0);
    impl_->entries = n > 0 ? static_cast<std::size_t>(n) : 0;
}

ZipArchive::~ZipArchive() = default;

std::size_t ZipArchive::count() const { return impl_->entries; }

ZipArchive::Entry ZipArchive::entry(std::size_t index) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (index >= impl_->entries || zip_stat_index(impl_->archive, index, 0, &st) != 0)
        throw ZipError("zip entry " + std::to_string(index) + " cannot be read");
    Entry e;
    // A field libzip does not mark as valid keeps its default: an empty name or size 0.
    if (st.valid & ZIP_STAT_NAME) e.name = st.name;
    if (st.valid & ZIP_STAT_SIZE) e.size = st.size;
    e.directory = !e.name.empty() && e.name.back() == '/';
    return e;
}

std::vector<std::uint8_t> ZipArchive::Read(std::size_t index, std::uint64_t limit) const {
    const Entry e = entry(index);
    // Tested before the buffer is allocated, so a huge declared size costs no memory.
    if (e.size > limit)
        throw ZipError("zip entry \"" + e.name + "\" declares " + std::to_string(e.size) + " bytes, more than " +
                       std::to_string(limit));
    zip_file_t* file = zip_fopen_index(impl_->archive, index, 0);
    if (!file) throw ZipError("zip entry \"" + e.name + "\": " + Why(zip_get_error(impl_->archive)));
    // With 10 bytes declared the buffer holds 11: got ends at 10 for a match, 11 for a longer
    // entry, less for a short one.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(e.size) + 1);
    std::size_t got = 0;
    std::string failure;
    // One byte more than declared tells an entry longer than its size from one that fits.
    while (got < data.size()) {
        const zip_int64_t n = zip_fread(file, data.data() + got, data.size() - got);
        if (n < 0) {
            failure = Why(zip_file_get_error(file));
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    zip_fclose(file);
    // Thrown only after zip_fclose, so the open entry is not leaked.
    if (!failure.empty()) throw ZipError("zip entry \"" + e.name + "\": " + failure);
    if (got != e.size)
        throw ZipError("zip entry \"" + e.name + "\" holds " + (got > e.size ? "more" : std::to_string(got)) +
                       " bytes, not the " + std::to_string(e.size) + " it declares");
    data.resize(got);
    return data;
}

}  // namespace engine
