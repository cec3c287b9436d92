#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"
#include "host/CurlWebLoader.h"
#include "host/scripted/MemoryCredentialStore.h"
#include "host/scripted/ScriptedHost.h"

namespace testing_support {

// A test's own app: a world with the scripted host as the activity, a fresh data folder,
// the asset folders as resource roots, and a manual clock.
class AppHarness {
public:
    AppHarness();
    ~AppHarness();

    engine::World& world() { return *world_; }
    host::ScriptedHost& host() { return *host_; }
    // The credential storage of the scripted host, installed while the harness lives.
    host::MemoryCredentialStore& secrets() { return *secrets_; }
    const std::filesystem::path& dataFolder() const { return dataFolder_; }

    // Steps frames of the given length (the app's 60 frames per second by default).
    void StepFrames(int frames, float seconds = 1.0f / 60);
    // Steps frames until the engine time has moved by at least `seconds`.
    void Advance(float seconds, float frame = 1.0f / 60);
    // Sends the 10 ms tick to the keyboard object and delivers it in one frame per call.
    void Ticks(int count);

    // Touches the centre of a shown object: down in one frame, up in the next.
    void Tap(const std::string& objectName);
    // Sets the touches of the next frame by hand.
    void SetTouches(std::vector<engine::Touch> touches);
    // The screen point at the centre of a shown object (fails the test when it is missing).
    engine::Vec2 CenterOf(const std::string& objectName);

    std::vector<std::string> log() const { return host_->log(); }
    std::vector<std::string> log(const std::string& prefix) const { return host_->log(prefix); }
    void ClearLog() { host_->ClearLog(); }
    // Engine log lines (errors and warnings) written since the harness started.
    const std::vector<std::string>& engineLog() const { return engineLog_; }

private:
    // The engine's web loader over libcurl, with more workers than the app's: what limits the
    // loads at once is then the caller's own limit.
    host::ScopedWebLoader web_{8};
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<host::ScriptedHost> host_;
    std::unique_ptr<host::MemoryCredentialStore> secrets_;
    std::filesystem::path dataFolder_;
    std::vector<std::string> engineLog_;
};

// A fixture file under tests/ (path relative to the tests folder).
std::filesystem::path TestFile(const std::string& relative);

}  // namespace testing_support
