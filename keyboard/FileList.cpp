/*
 * Lists a folder's files of one type with the newest first, and deletes a file picked from such a
 * list. File system errors are reported through error codes and the log, so a folder that cannot
 * be read gives a short or empty list.
 */
#include "keyboard/FileList.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "engine/Application.h"

namespace {

// Creation time in nanoseconds; the modification time where no creation time is kept.
long long CreationTime(const std::string& path) {
    struct statx sx {};
    // stx_mask tells which fields were really filled in, so the creation time is used only if its
    // bit is set. A failed call gives 0, which sorts behind files with later times.
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) == 0) {
        const auto& t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    }
    return 0;
}

}  // namespace

std::vector<std::string> FilesNewestFirst(const std::string& folder, const std::string& extension) {
    namespace fs = std::filesystem;
    std::vector<std::pair<long long, std::string>> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code keeps one unreadable entry from ending the loop, which stops on
        // ec.
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc) || it->path().extension() != extension) continue;
        const std::string path = it->path().string();
        found.emplace_back(CreationTime(path), path);
    }
    if (ec) engine::Debug::LogWarning("cannot list " + folder + ": " + ec.message());
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        // Equal times fall back to path order, so the list comes out the same on each call.
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::string> paths;
    paths.reserve(found.size());
    for (auto& f : found) paths.push_back(std::move(f.second));
    return paths;
}

bool DeleteListedFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    // remove can return false without an error code if the file vanishes after the exists test, so
    // both results are checked.
    if (!std::filesystem::remove(path, ec) || ec) {
        engine::Debug::LogError("cannot delete " + path + ": " + ec.message());
        return false;
    }
    return true;
}
