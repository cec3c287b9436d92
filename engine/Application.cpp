/*
 * Holds the process-wide screen, app and log state, and routes the few calls that reach the
 * platform through replaceable functions. Until the host sets a reachability or link hook, the
 * call gives a fixed answer or does nothing. Log calls pair a level with the text and pass both to
 * one sink, which by default filters, tags and writes to standard error.
 */
#include "engine/Application.h"

#include <iostream>

namespace engine {

int Screen::width = 1920;
int Screen::height = 1080;
ScreenOrientation Screen::orientation = ScreenOrientation::LandscapeLeft;
bool Screen::autorotateToPortrait = false;
bool Screen::autorotateToLandscapeLeft = true;
bool Screen::autorotateToLandscapeRight = true;
int Screen::sleepTimeout = 0;

int Application::targetFrameRate = 60;
bool Application::runInBackground = false;
bool Application::isPlaying = false;
bool Application::analyticsEnabled = false;
bool Application::performanceReporting = false;
std::string Application::persistentDataPath;
bool Application::quitRequested = false;
std::function<NetworkReachability()> Application::reachabilityHook;
std::function<void(const std::string&)> Application::openUrlHook;

// Without a hook the app counts as online over the local network, so a host that must report being
// offline has to set one.
NetworkReachability Application::internetReachability() {
    return reachabilityHook ? reachabilityHook() : NetworkReachability::ReachableViaLocalAreaNetwork;
}

void Application::OpenURL(const std::string& url) {
    if (openUrlHook) openUrlHook(url);
}

bool Debug::verbose = false;
std::function<void(LogLevel, const std::string&)> Debug::sink = [](LogLevel level, const std::string& text) {
    // The filter belongs to this default sink: a replacement receives debug lines whatever
    // `verbose` says.
    if (level == LogLevel::Debug && !verbose) return;
    const char* tag = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::cerr << tag << text << '\n';
};

void Debug::LogDebug(const std::string& text) {
    if (sink) sink(LogLevel::Debug, text);
}
void Debug::Log(const std::string& text) {
    if (sink) sink(LogLevel::Info, text);
}
void Debug::LogWarning(const std::string& text) {
    if (sink) sink(LogLevel::Warning, text);
}
void Debug::LogError(const std::string& text) {
    if (sink) sink(LogLevel::Error, text);
}

}  // namespace engine
