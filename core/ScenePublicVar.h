#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {
class GameObject;
}

// The one static record of global settings and hand-off state. Never instantiated.
// Reset() sets the initial values; the three folders are formed from the app's data folder
// (engine::Application::persistentDataPath) at that moment.
struct ScenePublicVar {
    static engine::GameObject* waterfall;
    static engine::GameObject* NoteData;
    static engine::GameObject* Finger;
    static std::map<std::string, engine::Vec2> positionVector;
    static std::string jp;
    static std::vector<std::string> style;
    static std::string stylePath;
    static std::string drumPath;
    static std::string myMusicPath;
    static std::string usr;
    static int qupuleixing;
    static std::vector<std::uint8_t> evo;
    static std::string banben;
    static std::string iosAndroid;
    static int banbenhao;
    static bool updata;
    static bool isLogo;
    static std::string updataurl;
    static std::string bleAdress;
    static std::vector<std::uint8_t> oveData;
    static int midiCountR;
    static int midiCountL;
    static int oneScreenPage;
    static float hw;
    static int widthByMe;
    static bool allstaff;
    static std::array<std::string, 128> instruments;

    // The client suffix of request addresses: iosAndroid with every "check" removed.
    static std::string IosAndroid();

    // A voice name as shown: without the "|1" mark of the voices played with the pedal down.
    static std::string ShownName(const std::string& name);
    // The voice is played with the sustain pedal down (its name carries "|1").
    static bool PlayedWithPedal(const std::string& name);

    static void Reset();
};
