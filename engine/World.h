#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Routine.h"

namespace engine {

class EventSystem;
class Renderer;

// The scene and its frame loop. One world is current at a time (the app's, or a test's).
//
// Frame order: host messages, pointer events, pending starts, frame steps, step routines,
// delayed calls that are due, GUI pass, end-of-frame routines, destruction, rendering.
// The engine time is constant within a frame.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();
    void MakeCurrent();

    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    GameObject* Find(std::string_view name) const;
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    // Runs one frame, advancing the engine time by deltaSeconds first.
    void Step(float deltaSeconds);
    float time() const { return time_; }
    float deltaTime() const { return deltaTime_; }
    long frameCount() const { return frameCount_; }

    // Host messages: safe from any thread; delivered on the main thread at the start of a frame
    // to the components of the shown object `objectName` that registered `method`.
    void SendMessage(std::string objectName, std::string method, std::string argument);
    // Runs the messages queued so far (also done at the start of every frame).
    void DeliverMessages();

    // Delayed and repeating calls. owner may be nullptr (never cancelled).
    void Invoke(Component* owner, std::function<void()> action, float delaySeconds, float periodSeconds = -1);
    void CancelInvokes(Component* owner);

    // Step routines: runs the routine to its first wait now, then resumes it on later frames.
    // A routine owned by a component stops when its object is hidden or destroyed.
    void StartRoutine(Component* owner, Routine routine);
    void StopRoutines(Component* owner);
    std::size_t runningRoutines() const { return routines_.size(); }

    Input& input() { return input_; }
    EventSystem& eventSystem() { return *eventSystem_; }

    void SetRenderer(Renderer* renderer) { renderer_ = renderer; }

    // Sends OnApplicationPause/Focus/Quit to every component.
    void BroadcastPause(bool paused);
    void BroadcastFocus(bool focused);
    void BroadcastQuit();

    // Internal hooks for GameObject.
    void AdoptRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> ReleaseRoot(GameObject* object);
    void ScheduleDestroy(GameObject* object);
    void RemoveNow(GameObject* object);
    void KeepUntilFrameEnd(std::unique_ptr<Component> component);
    void OnComponentAdded(Component* component);
    void OnObjectDeactivated(GameObject* object);
    void ForgetComponent(Component* component);

private:
    struct Message {
        std::string object, method, argument;
    };
    struct Delayed {
        Component* owner;
        std::function<void()> action;
        float due;
        float period;
        long id;
    };
    struct RunningRoutine {
        Component* owner;
        Routine routine;
    };

    template <typename F>
    void ForEachComponent(F&& f);
    void RunStarts();
    void RunUpdates();
    void RunGui();
    void ResumeRoutines(bool endOfFrame);
    void RunDelayed();
    void DestroyPending();
    bool Resume(RunningRoutine& r);

    std::vector<std::unique_ptr<GameObject>> roots_;
    float time_ = 0;
    float deltaTime_ = 0;
    long frameCount_ = 0;

    std::mutex messagesLock_;
    std::deque<Message> messages_;

    std::vector<Delayed> delayed_;
    long nextDelayedId_ = 0;
    std::vector<RunningRoutine> routines_;
    std::vector<GameObject*> toDestroy_;
    std::vector<std::unique_ptr<GameObject>> removed_;  // destroyed at once; freed at the end of the frame
    std::vector<std::unique_ptr<Component>> removedComponents_;  // the same for components taken off

    Input input_;
    std::unique_ptr<EventSystem> eventSystem_;
    Renderer* renderer_ = nullptr;
    World* previous_ = nullptr;
};

}  // namespace engine
