// velto: the keyboard-and-accompaniment app. Picks the host, builds the scene and runs the frames.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/CredentialStore.h"
#include "core/ScenePublicVar.h"
#include "core/Settings.h"
#include "drawing/page/PageDrawMusic.h"
#include "engine/Application.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "host/CurlWebLoader.h"
#include "scenes/AppScene.h"

#ifdef VELTO_HAVE_DESKTOP
#include "host/desktop/DesktopApp.h"
#include "host/desktop/SecretStore.h"
#endif

namespace fs = std::filesystem;

namespace {

fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

// The data folder: $XDG_DATA_HOME/velto, or ~/.local/share/velto.
fs::path DataFolder() {
    if (auto setting = Settings::Get("data")) return *setting;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "velto";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/velto";
    return fs::current_path() / "velto-data";
}

// Asset folders: the setting "assets", else every "assets" folder from the executable's folder upwards
// (the build's generated resources first, then the source tree's).
void AddAssetRoots() {
    if (auto setting = Settings::Get("assets")) {
        engine::Resources::AddRoot(*setting);
        return;
    }
    for (fs::path dir = ExecutableFolder(); !dir.empty(); dir = dir.parent_path()) {
        std::error_code ec;
        if (fs::is_directory(dir / "assets", ec)) engine::Resources::AddRoot((dir / "assets").string());
        if (dir == dir.parent_path()) break;
    }
}

void PrepareData() {
    // The setting "log" set to "debug" shows the log's debug lines (the synthesizer's and ALSA's own).
    engine::Debug::verbose = Settings::Get("log").value_or("") == "debug";
    const fs::path data = DataFolder();
    std::error_code ec;
    fs::create_directories(data, ec);
    engine::Application::persistentDataPath = data.string();
    ScenePublicVar::Reset();
    AddAssetRoots();
    drawing::InstallScoreDrawings();  // a score the readers load is drawn
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef VELTO_HAVE_DESKTOP
    host::desktop::Options options;
    std::string error;
    if (!host::desktop::ParseOptions(args, options, &error)) {
        std::cerr << "velto: " << error << "\n" << host::desktop::Usage();
        return 2;
    }
    if (options.help) {
        std::cout << host::desktop::Usage();
        return 0;
    }
    if (!options.config.empty()) Settings::LoadFile(options.config);
    for (const auto& [key, value] : options.settings) Settings::Override(key, value);
    PrepareData();

    host::desktop::SecretStore secrets;
    CredentialStore::Install(&secrets);
    host::ScopedWebLoader web;
    host::desktop::DesktopApp app(options);
    if (!app.Open(&error)) {
        std::cerr << "velto: " << error << "\n";
        return 1;
    }
    engine::World world;
    app.Attach(world);
    scenes::BuildAppScene(world);
    return app.Run();
#else
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::cout << "usage: velto [FILE]\n";
            return 0;
        }
    PrepareData();
    host::ScopedWebLoader web;
    engine::World world;
    scenes::BuildAppScene(world);
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60);
    std::cout << "velto: ran " << world.frameCount() << " frames headless (no window host in this build)\n";
    return 0;
#endif
}
