/*
 * Writes to a sibling .tmp file, then renames it over the target; failures come back as text.
 */
#include "core/FileWrite.h"

#include <fstream>

namespace fs = std::filesystem;

std::string WriteFileAtomically(const fs::path& target, std::string_view bytes) {
    // A failed directory creation is not reported here: opening the temporary file then fails and
    // is reported.
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const fs::path temp = target.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot create " + temp.string();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushed explicitly, since the destructor would swallow a late write error.
        if (!out.flush()) {
            out.close();
            fs::remove(temp, ec);
            return "cannot write " + temp.string();
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        const std::string why = ec.message();
        fs::remove(temp, ec);
        return "cannot replace " + target.string() + ": " + why;
    }
    return "";
}
