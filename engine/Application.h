#pragma once

#include <functional>
#include <string>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
enum class ScreenOrientation { Portrait, LandscapeLeft, LandscapeRight, AutoRotation };

// Screen settings. The host writes the size; the app writes the rest.
struct Screen {
    static int width;
    static int height;
    static ScreenOrientation orientation;
    static bool autorotateToPortrait;
    static bool autorotateToLandscapeLeft;
    static bool autorotateToLandscapeRight;
    static int sleepTimeout;  // -1: never sleep
    static constexpr int NeverSleep = -1;
};

// App settings and the platform's services, which the host provides through the hooks.
struct Application {
    static int targetFrameRate;
    static bool runInBackground;
    static bool isPlaying;            // the app is running (false while a test builds a scene by hand)
    static bool analyticsEnabled;     // usage analytics: always off here
    static bool performanceReporting; // performance reporting: always off here
    static std::string persistentDataPath;
    static bool quitRequested;

    static std::function<NetworkReachability()> reachabilityHook;
    static std::function<void(const std::string&)> openUrlHook;

    static NetworkReachability internetReachability();
    static void OpenURL(const std::string& url);
    static void Quit() { quitRequested = true; }
};

enum class LogLevel { Debug, Info, Warning, Error };

// The engine's log. The sink defaults to standard error (debug lines only when `verbose`); tests
// may capture it.
struct Debug {
    static std::function<void(LogLevel, const std::string&)> sink;
    static bool verbose;
    static void LogDebug(const std::string& text);
    static void Log(const std::string& text);
    static void LogWarning(const std::string& text);
    static void LogError(const std::string& text);
};

}  // namespace engine
