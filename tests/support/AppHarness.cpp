/*
 * Builds a test's own engine world with a scripted host and takes it down again. The constructor
 * points the engine's static settings at a fresh folder, makes the world, then the host over it,
 * and installs host and credential store globally; the destructor removes those global pointers.
 * The stepping methods move time through world_->Step, and Tap sends a touch down and up through
 * two such steps. As the settings are static, harnesses must not overlap in one process.
 */
#include "tests/support/AppHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

#include "core/CredentialStore.h"
#include "core/InterfaceSound.h"
#include "core/ScenePublicVar.h"
#include "core/Settings.h"
#include "drawing/page/PageDrawMusic.h"
#include "engine/Application.h"
#include "engine/Texture.h"
#include "engine/UI.h"

namespace testing_support {

namespace {
// Together with the process id this keeps the folders of successive harnesses and of parallel test
// programs apart.
std::atomic<int> g_counter{0};
}

AppHarness::AppHarness() {
    dataFolder_ = std::filesystem::temp_directory_path() /
                  ("velto-test-" + std::to_string(getpid()) + "-" + std::to_string(g_counter++));
    std::filesystem::remove_all(dataFolder_);
    std::filesystem::create_directories(dataFolder_);

    engine::Debug::sink = [this](engine::LogLevel level, const std::string& text) {
        if (level == engine::LogLevel::Warning || level == engine::LogLevel::Error) engineLog_.push_back(text);
    };
    engine::Application::persistentDataPath = dataFolder_.string();
    engine::Application::isPlaying = true;
    engine::Application::quitRequested = false;
    engine::Screen::width = 1500;
    engine::Screen::height = 800;
    engine::Resources::ClearRoots();
    engine::Resources::AddRoot(std::string(VELTO_SOURCE_DIR) + "/assets");
    engine::Resources::AddRoot(std::string(VELTO_BINARY_DIR) + "/assets");
    Settings::ClearOverrides();
    ScenePublicVar::Reset();

    world_ = std::make_unique<engine::World>();
    host_ = std::make_unique<host::ScriptedHost>(*world_);
    InterfaceSound::SetActivity(host_.get());
    secrets_ = std::make_unique<host::MemoryCredentialStore>();
    CredentialStore::Install(secrets_.get());
    drawing::InstallScoreDrawings();  // as the app does
    // No content server unless a test starts one.
    Settings::Override("homeurl", "http://127.0.0.1:9");
}

AppHarness::~AppHarness() {
    InterfaceSound::SetActivity(nullptr);
    world_.reset();
    CredentialStore::Install(nullptr);
    drawing::InstallScoreDrawings(false);
    host_.reset();
    // The sink captures this, so it must be gone before the members die. Until here it still
    // collects what the teardown of world and host logs.
    engine::Debug::sink = nullptr;
    std::error_code ec;
    // With an error code a failed removal does not throw out of the destructor.
    std::filesystem::remove_all(dataFolder_, ec);
}

void AppHarness::StepFrames(int frames, float seconds) {
    for (int i = 0; i < frames; ++i) world_->Step(seconds);
}

void AppHarness::Advance(float seconds, float frame) {
    // The loop allows 1e-6 less than the end, so that rounding in the summed frames does not cost
    // an extra step.
    const float end = world_->time() + seconds;
    while (world_->time() < end - 1e-6f) world_->Step(frame);
}

void AppHarness::Ticks(int count) {
    for (int i = 0; i < count; ++i) {
        world_->SendMessage(host_->keyboardObject, "Drum", "");
        world_->Step(0.01f);
    }
}

engine::Vec2 AppHarness::CenterOf(const std::string& objectName) {
    engine::GameObject* object = engine::GameObject::Find(objectName);
    EXPECT_NE(object, nullptr) << "no shown object " << objectName;
    // EXPECT_NE records the failure but does not stop, so a missing object must not be
    // dereferenced below.
    if (!object) return {};
    return engine::ScreenRectOf(*object).center();
}

void AppHarness::Tap(const std::string& objectName) {
    const engine::Vec2 p = CenterOf(objectName);
    world_->input().SetTouches({{0, p, engine::TouchPhase::Began}});
    world_->Step(1.0f / 60);
    world_->input().SetTouches({{0, p, engine::TouchPhase::Ended}});
    world_->Step(1.0f / 60);
}

void AppHarness::SetTouches(std::vector<engine::Touch> touches) { world_->input().SetTouches(std::move(touches)); }

std::filesystem::path TestFile(const std::string& relative) {
    return std::filesystem::path(VELTO_SOURCE_DIR) / "tests" / relative;
}

}  // namespace testing_support
