#pragma once

#include <map>
#include <string>

#include "host/desktop/PixelBuffer.h"

typedef struct _TTF_Font TTF_Font;

namespace host::desktop {

// Text in a CJK-capable TrueType font: the setting "font", else (and when that font cannot be
// opened) Debian's WenQuanYi Micro Hei.
class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The font file in use ("" when none was found; text is then not drawn).
    const std::string& path() const { return path_; }
    bool ok() const { return ok_; }

    // Width of one line in pixels at a pixel size.
    int Measure(const std::string& utf8, int pixelSize, bool bold);
    // Line height in pixels at a pixel size.
    int LineHeight(int pixelSize, bool bold);
    // One line rendered as coverage; false for an empty line or without a font.
    bool Line(const std::string& utf8, int pixelSize, bool bold, AlphaMask& out);

    // The default font file ("" when it is not installed).
    static std::string FindFontFile();

private:
    TTF_Font* FontAt(int pixelSize, bool bold);

    std::string path_;
    bool ok_ = false;
    bool ttfStarted_ = false;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

}  // namespace host::desktop
