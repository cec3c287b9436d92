#pragma once

#include <optional>
#include <string>

// The system's named constants.
struct IConstantInterface {
    // Base address of the content server (scheme and host, no trailing slash): the setting "homeurl".
    static std::string HOMEURL();
    // The base address every request path is appended to: HOMEURL() + "/".
    static std::string BaseUrl();

    static constexpr const char* SPRITEDIR = "Sprite/Sprite_";
    static constexpr const char* PARENTLINENAME = "ParentLine";
    static constexpr const char* VECTORNAME = "Vector ";
    static constexpr const char* waterfall = "waterfall";
    static constexpr const char* NoteData = "NoteData";
    static constexpr const char* Finger = "Finger";

    // The byte offsets score packages and the OVE data inside them are scrambled with (the falling
    // notes' package loader): settings with no built-in value.
    static std::optional<int> zipMima();
    static std::optional<int> oveMima();

    static constexpr int RetainMusicCount = 20;
    static constexpr int LOCALVERSION = 30;
    static constexpr const char* ZIPEXENAME = ".pianoVideo";
    // Address of an outside service's "/v1/piano/add" endpoint: the setting "post"; not used.
    static std::string POST();

    static constexpr const char* DefaultHomeUrl = "http://127.0.0.1:8765";
};
