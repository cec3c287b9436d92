/*
 * Runs the scene frame by frame: Step drives the phases, and the component phases walk the object
 * tree through ForEachComponent. Handlers may add, hide or remove objects while lists are being
 * walked, so entries are collected or indexed first, emptied in place and swept out at the end of
 * a pass. An object removed at once stays allocated until DestroyPending, which keeps pointers
 * collected earlier in the frame readable. Handlers run through Guarded, so an exception ends only
 * the handler that threw it.
 */
#include "engine/World.h"

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "engine/Application.h"
#include "engine/Renderer.h"
#include "engine/UI.h"

namespace engine {

namespace {
World* g_current = nullptr;

template <typename F>
void Guarded(const char* where, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogError(std::string(where) + ": " + e.what());
    } catch (...) {
        Debug::LogError(std::string(where) + ": unknown error");
    }
}
}  // namespace

namespace detail {
float EngineTimeNow() { return g_current ? g_current->time() : 0.0f; }
long EngineFrameNow() { return g_current ? g_current->frameCount() : 0; }
}  // namespace detail

// A new world becomes current at once and remembers the one before it, which the destructor puts
// back.
World::World() : eventSystem_(std::make_unique<EventSystem>(*this)) {
    previous_ = g_current;
    g_current = this;
}

World::~World() {
    // Every component hears OnDestroy while all objects still exist; then everything is freed.
    std::vector<GameObject*> stack;
    for (auto& r : roots_) stack.push_back(r.get());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_) Guarded("OnDestroy", [&] { c->OnDestroy(); });
        for (auto& child : o->children_) stack.push_back(child.get());
    }
    // Routines and delayed calls go before the roots, so whatever they hold is released while the
    // objects still exist.
    routines_.clear();
    delayed_.clear();
    removedComponents_.clear();
    roots_.clear();
    removed_.clear();
    // If another world has been made current meanwhile, it stays current.
    if (g_current == this) g_current = previous_;
}

World* World::Current() { return g_current; }
void World::MakeCurrent() { g_current = this; }

// The parent's children_, or roots_ without a parent, owns the object; the returned pointer is
// only borrowed.
GameObject* World::CreateObject(const std::string& name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(name);
    object->world_ = this;
    GameObject* raw = object.get();
    SceneChanges::Mark();
    if (parent) {
        object->parent_ = parent;
        parent->children_.push_back(std::move(object));
    } else {
        roots_.push_back(std::move(object));
    }
    return raw;
}

namespace {
// Depth first, parents before children. A hidden or destroyed object cuts off its whole subtree,
// so checking activeSelf at each level is enough to know that a match is shown.
GameObject* FindShown(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view name) {
    for (const auto& o : list) {
        if (!o->activeSelf() || o->destroyed()) continue;
        if (o->name() == name) return o.get();
        if (auto* found = FindShown(o->children(), name)) return found;
    }
    return nullptr;
}
}  // namespace

// For "Panel/Row/Label", "Panel" is the first shown object of that name at any depth, and
// "Row/Label" is then looked up below it. Only that first head is tried, and a result that is
// hidden counts as not found.
GameObject* World::Find(std::string_view name) const {
    const auto slash = name.find('/');
    if (slash == std::string_view::npos) return FindShown(roots_, name);
    GameObject* head = FindShown(roots_, name.substr(0, slash));
    if (!head) return nullptr;
    GameObject* found = head->FindChild(name.substr(slash + 1));
    return found && found->activeInHierarchy() ? found : nullptr;
}

void World::AdoptRoot(std::unique_ptr<GameObject> object) {
    object->parent_ = nullptr;
    roots_.push_back(std::move(object));
    SceneChanges::Mark();
}

// Hands ownership to the caller, so ignoring the result frees the object. Returns null when the
// object is not a root.
std::unique_ptr<GameObject> World::ReleaseRoot(GameObject* object) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& o) { return o.get() == object; });
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    SceneChanges::Mark();
    return owned;
}

void World::ScheduleDestroy(GameObject* object) { toDestroy_.push_back(object); }

// The callbacks run and the object leaves the tree right now, but its memory moves to removed_
// until the end of the frame. A walk in progress may still hold pointers to its components and
// checks the removed_ flag through them.
void World::RemoveNow(GameObject* object) {
    object->destroyRequested_ = true;
    SceneChanges::Mark();
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->removed_ = true;
        // Holders of this shared cell read null from here on, although the object is freed later.
        if (g->self_) *g->self_ = nullptr;
        eventSystem_->Forget(g);
        for (auto& c : g->components_) {
            if (c->enableNotified_) Guarded("OnDisable", [&] { c->OnDisable(); });
            c->enableNotified_ = false;
            Guarded("OnDestroy", [&] { c->OnDestroy(); });
            ForgetComponent(c.get());
        }
        for (auto& child : g->children_) stack.push_back(child.get());
    }
    auto owned = object->parent_ ? object->parent_->DetachChild(object) : ReleaseRoot(object);
    if (owned) removed_.push_back(std::move(owned));
}

void World::KeepUntilFrameEnd(std::unique_ptr<Component> component) {
    removedComponents_.push_back(std::move(component));
}

// Nothing is called on a hidden object. Awake comes before OnEnable, and enabled_ is read after
// Awake, so a component that disables itself there gets no OnEnable. Start is left to RunStarts.
void World::OnComponentAdded(Component* component) {
    GameObject* object = component->gameObject();
    if (!object->activeInHierarchy()) return;
    component->awoken_ = true;
    Guarded("Awake", [&] { component->Awake(); });
    if (component->enabled_ && !component->enableNotified_) {
        component->enableNotified_ = true;
        Guarded("OnEnable", [&] { component->OnEnable(); });
    }
}

// Stops the routines of the whole subtree; delayed calls stay scheduled.
void World::OnObjectDeactivated(GameObject* object) {
    std::vector<Component*> owners;
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_) owners.push_back(c.get());
        for (auto& child : o->children_) stack.push_back(child.get());
        eventSystem_->Forget(o);
    }
    for (Component* c : owners) StopRoutines(c);
}

// Entries are emptied, not erased, because this can run from inside ResumeRoutines or RunDelayed,
// which sweep the empty ones when they finish.
void World::ForgetComponent(Component* component) {
    CancelInvokes(component);
    for (auto& r : routines_)
        if (r.owner == component) r.owner = nullptr, r.routine = Routine{};
}

template <typename F>
void World::ForEachComponent(F&& f) {
    // Collect first: handlers may add or move objects.
    std::vector<Component*> list;
    std::vector<GameObject*> stack;
    // Pushed in reverse so that they pop in order: roots A and B, with A1 under A, are visited as
    // A, A1, B.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Skips everything below the object as well, not just its own components.
        if (o->walkedComponents_ == 0 || !o->activeSelf() || o->destroyed()) continue;
        for (auto& c : o->components_)
            if (c->walked_) list.push_back(c.get());
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    // An earlier handler of this same pass may have removed the component or its object.
    for (Component* c : list)
        if (!c->removed_ && !c->gameObject_->removed_) f(c);
}

void World::SendMessage(std::string objectName, std::string method, std::string argument) {
    std::lock_guard lock(messagesLock_);
    messages_.push_back({std::move(objectName), std::move(method), std::move(argument)});
}

void World::DeliverMessages() {
    std::deque<Message> batch;
    {
        std::lock_guard lock(messagesLock_);
        // Taking the whole queue lets handlers run without the lock, so they can call SendMessage
        // themselves; what they send waits for the next delivery.
        batch.swap(messages_);
    }
    for (auto& m : batch) {
        GameObject* target = Find(m.object);
        if (!target) {
            Debug::LogWarning("message " + m.method + ": no shown object named " + m.object);
            continue;
        }
        bool handled = false;
        // Walked by index because a handler may add components and so reallocate the vector.
        for (std::size_t i = 0; i < target->components_.size(); ++i) {
            Component* c = target->components_[i].get();
            auto it = c->messages_.find(m.method);
            if (it == c->messages_.end()) continue;
            handled = true;
            // Copied so that the handler can change the component's registrations while it runs.
            auto handler = it->second;
            Guarded(m.method.c_str(), [&] { handler(m.argument); });
        }
        if (!handled) Debug::LogWarning("message " + m.method + ": no receiver on " + m.object);
    }
}

void World::Invoke(Component* owner, std::function<void()> action, float delaySeconds, float periodSeconds) {
    delayed_.push_back({owner, std::move(action), time_ + delaySeconds, periodSeconds, nextDelayedId_++});
}

void World::CancelInvokes(Component* owner) {
    for (auto& d : delayed_)
        if (d.owner == owner) d.action = nullptr;
}

// A routine that ends or throws in its first step is never stored.
void World::StartRoutine(Component* owner, Routine routine) {
    if (!routine.valid()) return;
    if (owner && !owner->gameObject()->activeInHierarchy()) {
        Debug::LogWarning("a step routine cannot start on hidden object " + owner->gameObject()->name());
        return;
    }
    RunningRoutine r{owner, std::move(routine)};
    if (Resume(r)) routines_.push_back(std::move(r));
}

// A null owner matches nothing, so routines without an owner are left running.
void World::StopRoutines(Component* owner) {
    for (auto& r : routines_)
        if (r.owner == owner && owner) r.routine = Routine{};
}

// Returns true while the routine still has steps left. An exception it ended with is logged here
// and gives false, so the caller drops it.
bool World::Resume(RunningRoutine& r) {
    auto h = r.routine.handle();
    h.promise().wait = Routine::Wait::None;
    h.resume();
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            Debug::LogError(std::string("step routine: ") + e.what());
        } catch (...) {
            Debug::LogError("step routine: unknown error");
        }
        return false;
    }
    return !h.done();
}

void World::ResumeRoutines(bool endOfFrame) {
    // The count is fixed up front, so routines started during this pass are not resumed in it.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count && i < routines_.size(); ++i) {
        auto& r = routines_[i];
        if (!r.routine.valid() || r.routine.done()) continue;
        auto& p = r.routine.handle().promise();
        bool due = false;
        if (endOfFrame) {
            // There is no frame check here: a routine that began this wait during Update resumes
            // in the same frame.
            due = p.wait == Routine::Wait::EndOfFrame;
        } else if (p.frame < frameCount_) {
            switch (p.wait) {
                case Routine::Wait::NextFrame: due = true; break;
                case Routine::Wait::Seconds: due = time_ >= p.due; break;
                case Routine::Wait::Until: {
                    // If the condition throws, due stays false and the routine is asked again next
                    // frame. An empty condition counts as met.
                    Guarded("step routine condition", [&] { due = !p.until || p.until(); });
                    break;
                }
                default: break;
            }
        }
        if (!due) continue;
        // Moved out first, since a push_back during Resume could reallocate routines_ and leave r
        // dangling.
        RunningRoutine moved{r.owner, std::move(r.routine)};
        const bool alive = Resume(moved);
        // Resume may have started routines (push_back): re-index.
        routines_[i] = std::move(moved);
        if (!alive) routines_[i].routine = Routine{};
    }
    std::erase_if(routines_, [](auto& r) { return !r.routine.valid() || r.routine.done(); });
}

void World::RunDelayed() {
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < delayed_.size(); ++i)
        if (delayed_[i].action && delayed_[i].due <= time_) due.push_back(i);
    std::stable_sort(due.begin(), due.end(), [&](auto a, auto b) { return delayed_[a].due < delayed_[b].due; });
    // Actions may call Invoke and reallocate delayed_, so entries are found again by id. A call
    // added during this pass has to wait for the next one, even with zero delay.
    std::vector<long> ids;
    for (auto i : due) ids.push_back(delayed_[i].id);
    for (long id : ids) {
        auto it = std::find_if(delayed_.begin(), delayed_.end(), [&](auto& d) { return d.id == id; });
        if (it == delayed_.end() || !it->action) continue;
        // A copy, because the action may cancel itself or cause a reallocation while it runs.
        auto action = it->action;
        if (it->period > 0) {
            // Counted from the due time, not from now, so repeats don't drift. With due 1.0 and
            // period 0.5, a frame at 1.6 runs the action once and sets 1.5; the next frame runs it
            // again.
            it->due += it->period;
        } else {
            it->action = nullptr;
        }
        Guarded("delayed call", [&] { action(); });
    }
    std::erase_if(delayed_, [](auto& d) { return !d.action; });
}

void World::RunStarts() {
    ForEachComponent([](Component* c) {
        if (c->started_ || !c->enabled_) return;
        // Set before the call, so a Start that throws is not repeated. A disabled component gets
        // its Start in a later frame, once enabled.
        c->started_ = true;
        Guarded("Start", [&] { c->Start(); });
    });
}

void World::RunUpdates() {
    ForEachComponent([](Component* c) {
        // Checked at the moment of the call, since an earlier Update may have hidden or disabled
        // this component.
        if (!c->started_ || !c->isActiveAndEnabled()) return;
        Guarded("Update", [&] { c->Update(); });
    });
}

void World::RunGui() {
    ForEachComponent([](Component* c) {
        if (!c->started_ || !c->isActiveAndEnabled()) return;
        Guarded("OnGUI", [&] { c->OnGUI(); });
    });
}

void World::DestroyPending() {
    // OnDestroy handlers may schedule more objects; looping destroys those in the same frame.
    while (!toDestroy_.empty()) {
        std::vector<GameObject*> batch;
        batch.swap(toDestroy_);
        // Drop objects under another object of the batch: destroying the ancestor frees them.
        std::vector<GameObject*> tops;
        for (GameObject* o : batch) {
            // RemoveNow has already dealt with this one; its memory lasts until removed_ is
            // cleared below.
            if (o->removed_) continue;
            bool underAnother = false;
            for (GameObject* p = o->parent_; p; p = p->parent_)
                if (p->destroyRequested_) underAnother = true;
            if (!underAnother) tops.push_back(o);
        }
        for (GameObject* o : tops) {
            std::vector<GameObject*> stack{o};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                eventSystem_->Forget(g);
                for (auto& c : g->components_) {
                    if (c->enableNotified_) Guarded("OnDisable", [&] { c->OnDisable(); });
                    Guarded("OnDestroy", [&] { c->OnDestroy(); });
                    ForgetComponent(c.get());
                }
                for (auto& child : g->children_) stack.push_back(child.get());
            }
        }
        // Detached in one pass per parent: many siblings at once (a list's rows, a view's bars)
        // would otherwise cost a search and a shift each.
        std::unordered_map<GameObject*, std::unordered_set<GameObject*>> byParent;
        // The result of ReleaseRoot is dropped, which frees a root here; children are freed by the
        // erase below.
        for (GameObject* o : tops) {
            if (o->parent_) byParent[o->parent_].insert(o);
            else ReleaseRoot(o);
        }
        for (auto& entry : byParent) {
            const std::unordered_set<GameObject*>& gone = entry.second;
            std::erase_if(entry.first->children_, [&gone](const std::unique_ptr<GameObject>& c) { return gone.count(c.get()) > 0; });
        }
    }
    // Cleared last, because the batches above may still read objects held here.
    removedComponents_.clear();
    removed_.clear();
}

// Starts run before updates, so a component gets both in its first frame, while one added during
// an update waits for the next. Input is reset only after every phase has read it, and rendering
// follows destruction, so destroyed objects are not drawn. Without a renderer the frame runs all
// the same.
void World::Step(float deltaSeconds) {
    ++frameCount_;
    deltaTime_ = deltaSeconds;
    time_ += deltaSeconds;
    Application::isPlaying = true;

    DeliverMessages();
    eventSystem_->Process(input_.touches());
    eventSystem_->Wheel(input_.mousePosition(), input_.mouseScrollDelta());
    RunStarts();
    RunUpdates();
    ResumeRoutines(false);
    RunDelayed();
    RunGui();
    ResumeRoutines(true);
    DestroyPending();
    input_.EndFrame();
    if (renderer_) renderer_->Render(*this);
}

// The broadcasts use the same walk as the frame phases, so hidden objects and components left out
// of walks are not reached; disabled or not yet started components are.
void World::BroadcastPause(bool paused) {
    ForEachComponent([&](Component* c) { Guarded("OnApplicationPause", [&] { c->OnApplicationPause(paused); }); });
}
void World::BroadcastFocus(bool focused) {
    ForEachComponent([&](Component* c) { Guarded("OnApplicationFocus", [&] { c->OnApplicationFocus(focused); }); });
}
void World::BroadcastQuit() {
    ForEachComponent([&](Component* c) { Guarded("OnApplicationQuit", [&] { c->OnApplicationQuit(); }); });
}

}  // namespace engine
