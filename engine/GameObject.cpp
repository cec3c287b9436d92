/*
 * Keeps the scene tree and its layout. Objects own their children and components, while links to
 * the parent and the world are plain pointers, so a move transfers ownership between lists and
 * then corrects the links. Changes to the tree also keep a per-subtree count of walked components,
 * mark a scene change and, when visibility flips, run the activation handlers. The world supplies
 * creation, lookup, timers and delayed freeing. Layout is not cached: it is worked out from the
 * anchors on demand, by climbing to the root or top-down through Placement.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/UI.h"
#include "engine/World.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    SceneChanges::Mark();
    // On a hidden object only the flag changes; NotifyActivation reads it and calls OnEnable once
    // the object is shown.
    if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
    if (enabled) {
        enableNotified_ = true;
        OnEnable();
    } else {
        enableNotified_ = false;
        OnDisable();
    }
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

void Component::Invoke(std::function<void()> action, float delaySeconds) {
    World::Current()->Invoke(this, std::move(action), delaySeconds);
}

void Component::InvokeRepeating(std::function<void()> action, float delaySeconds, float periodSeconds) {
    World::Current()->Invoke(this, std::move(action), delaySeconds, periodSeconds);
}

void Component::CancelInvoke() { World::Current()->CancelInvokes(this); }

void Component::RegisterMessage(const std::string& method, std::function<void(const std::string&)> handler) {
    // Registering the same name again replaces the earlier handler.
    messages_[method] = std::move(handler);
}

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

void GameObject::SetName(std::string name) {
    if (name == name_) return;
    name_ = std::move(name);
    SceneChanges::Mark();
}

GameObject::~GameObject() {
    // The cell is shared with the object's Refs, so clearing it leaves them with null instead of a
    // dangling pointer.
    if (self_) *self_ = nullptr;
    // Children first, then our components.
    children_.clear();
    // The world drops its pointers while the components still exist. No OnDisable or OnDestroy is
    // called from this destructor.
    if (world_)
        for (auto& c : components_) world_->ForgetComponent(c.get());
    components_.clear();
}

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
    return World::Current()->CreateObject(name, parent);
}

GameObject* GameObject::Find(std::string_view name) { return World::Current()->Find(name); }

// Only the object passed to Destroy carries the flag, so descendants learn of it by climbing.
bool GameObject::destroyed() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o->destroyRequested_) return true;
    return false;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    const bool before = activeInHierarchy();
    active_ = active;
    SceneChanges::Mark();
    const bool after = activeInHierarchy();
    // Under a hidden ancestor both values are false, so just the flag changes and no handler runs
    // until that ancestor is shown.
    if (before != after) NotifyActivation(after);
}

// Visits an object's own components before its children. awoken_ limits Awake to the first
// showing, and enableNotified_ keeps this walk from repeating an OnEnable or OnDisable that
// SetEnabled has already delivered.
void GameObject::NotifyActivation(bool nowActive) {
    if (!nowActive && world_) world_->OnObjectDeactivated(this);
    for (auto& c : components_) {
        if (nowActive) {
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            // enabled_ is read after Awake, so a component that disables itself there gets no
            // OnEnable.
            if (c->enabled_ && !c->enableNotified_) {
                c->enableNotified_ = true;
                c->OnEnable();
            }
        } else if (c->enableNotified_) {
            c->enableNotified_ = false;
            c->OnDisable();
        }
    }
    // A child hidden by its own flag stays hidden either way, so its whole subtree is skipped.
    for (auto& child : children_)
        if (child->active_) child->NotifyActivation(nowActive);
}

// Each count is a subtree total, so a change has to reach every ancestor. Moving a subtree with 3
// walked components means -3 along the old chain and +3 along the new one.
void GameObject::AddWalkedCount(std::ptrdiff_t delta) {
    if (delta == 0) return;
    for (GameObject* o = this; o; o = o->parent_)
        o->walkedComponents_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(o->walkedComponents_) + delta);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->gameObject_ = this;
    // walked_ must be settled in the component's constructor: it is counted once here, and
    // RemoveComponent subtracts by the same flag.
    if (component->walked_) AddWalkedCount(1);
    Component* raw = component.get();
    components_.push_back(std::move(component));
    SceneChanges::Mark();
    // The world is told last, when the component knows its object and is already in the list.
    if (world_) world_->OnComponentAdded(raw);
}

void GameObject::RemoveComponent(Component* component) {
    auto it = std::find_if(components_.begin(), components_.end(), [&](auto& c) { return c.get() == component; });
    if (it == components_.end()) return;
    // OnDisable answers an earlier OnEnable; a component that was never enabled on a shown object
    // gets OnDestroy alone.
    if (component->enableNotified_) component->OnDisable();
    component->OnDestroy();
    if (world_) world_->ForgetComponent(component);
    if (component->walked_) AddWalkedCount(-1);
    component->removed_ = true;
    // A frame walk may still hold it: the world frees it when the frame ends.
    if (world_) world_->KeepUntilFrameEnd(std::move(*it));
    // With a world the slot is already empty, its component handed over; without one, this erase
    // frees the component.
    components_.erase(it);
    SceneChanges::Mark();
}

// Passes ownership to the caller, who must put the child into another list, since dropping the
// result deletes the subtree. Activation handlers are left to SetParent, which knows the
// visibility on both sides of the move.
std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    auto owned = std::move(*it);
    children_.erase(it);
    SceneChanges::Mark();
    AddWalkedCount(-static_cast<std::ptrdiff_t>(owned->walkedComponents_));
    owned->parent_ = nullptr;
    return owned;
}

// The climb starts at the new parent itself, so parenting an object to itself is refused too. A
// cycle would make the loops that climb parent_ endless. A null parent passes.
void GameObject::CheckNotAncestorOf(const GameObject* parent) const {
    for (const GameObject* p = parent; p; p = p->parent_)
        if (p == this) throw std::logic_error("SetParent: an object cannot be its own ancestor");
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == parent_) return;
    // The checks come before the detach, so a refused move leaves the tree as it was.
    CheckNotAncestorOf(parent);
    if (removed_ || (parent && parent->removed_)) throw std::logic_error("SetParent: object destroyed");
    // Visibility depends on the ancestors, so it has to be read before the old parent is let go.
    const bool before = activeInHierarchy();
    std::unique_ptr<GameObject> self = parent_ ? parent_->DetachChild(this) : world_->ReleaseRoot(this);
    if (!self) throw std::logic_error("SetParent: object not found in its parent");
    if (parent) {
        self->parent_ = parent;
        parent->children_.push_back(std::move(self));
        // The moved subtree's own total is unchanged; DetachChild has already taken it off the old
        // ancestors.
        parent->AddWalkedCount(static_cast<std::ptrdiff_t>(walkedComponents_));
    } else {
        world_->AdoptRoot(std::move(self));
    }
    const bool after = activeInHierarchy();
    if (before != after) NotifyActivation(after);
}

namespace {
// Local scale and position under `parent` that keep an object's world scale and position.
void KeepWorldPlace(GameObject& o, Vec2 worldPosition, Vec2 worldScale) {
    const Vec2 s = o.parent() ? o.parent()->WorldScale() : Vec2{1, 1};
    Vec3 scale = o.transform().localScale;
    // Divides the new parent's scale out: world scale 2 under a parent at 4 gives local 0.5. An
    // axis where the parent's scale is 0 keeps its local value.
    if (s.x != 0) scale.x = worldScale.x / s.x;
    if (s.y != 0) scale.y = worldScale.y / s.y;
    o.transform().localScale = scale;
    o.SetWorldPosition(worldPosition);
}
}  // namespace

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (!worldPositionStays || parent == parent_) {
        SetParent(parent);
        return;
    }
    // Both values depend on the current ancestors, so they are taken before the move.
    const Vec2 position = WorldPosition();
    const Vec2 scale = WorldScale();
    SetParent(parent);
    KeepWorldPlace(*this, position, scale);
}

void GameObject::MoveChildren(std::size_t first, std::size_t count, GameObject* parent, bool worldPositionStays) {
    // Comparing with the remainder avoids overflow in first + count: with 5 children and first 2,
    // a count above 3 is refused, however large.
    if (first > children_.size() || count > children_.size() - first)
        throw std::out_of_range("MoveChildren: children " + std::to_string(first) + " to " +
                                std::to_string(first + count) + " of " + std::to_string(children_.size()));
    if (!parent) throw std::invalid_argument("MoveChildren: no parent");
    if (parent == this || count == 0) return;
    const auto begin = children_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = begin + static_cast<std::ptrdiff_t>(count);
    // Every child is checked before the first one moves, so a throw leaves both lists untouched.
    for (auto it = begin; it != end; ++it) (*it)->CheckNotAncestorOf(parent);
    if (parent->removed_) throw std::logic_error("MoveChildren: parent destroyed");

    struct Place {
        Vec2 position, scale;
    };
    std::vector<Place> places;
    if (worldPositionStays) {
        places.reserve(count);
        for (auto it = begin; it != end; ++it) places.push_back({(*it)->WorldPosition(), (*it)->WorldScale()});
    }
    // The children share one old and one new parent, so a single pair of values serves them all;
    // each child's own flag is tested later.
    const bool before = activeInHierarchy();
    const bool after = parent->activeInHierarchy();
    SceneChanges::Mark();
    std::ptrdiff_t walked = 0;
    // Reserving first means that the pushes below cannot reallocate, and a failed allocation
    // happens before any child has moved.
    parent->children_.reserve(parent->children_.size() + count);
    const std::size_t firstMoved = parent->children_.size();
    for (auto it = begin; it != end; ++it) {
        walked += static_cast<std::ptrdiff_t>((*it)->walkedComponents_);
        (*it)->parent_ = parent;
        parent->children_.push_back(std::move(*it));
    }
    // The moved slots hold empty pointers by now; erasing them in one go shifts the remaining
    // children once.
    children_.erase(begin, end);
    // One update per chain covers the whole batch. Ancestors common to both parents lose and
    // regain the same amount.
    AddWalkedCount(-walked);
    parent->AddWalkedCount(walked);
    // A second pass, because placement climbs parent_ and handlers may inspect the tree: links,
    // lists and counts must be settled first. Placement is restored before that child's handlers
    // run.
    for (std::size_t i = 0; i < count; ++i) {
        GameObject& child = *parent->children_[firstMoved + i];
        if (worldPositionStays) KeepWorldPlace(child, places[i].position, places[i].scale);
        if (before != after && child.active_) child.NotifyActivation(after);
    }
}
// A linear search, in the world's root list when there is no parent. An object that is not found
// also gives 0.
std::size_t GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : world_->roots();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

void GameObject::SetAsLastSibling() {
    // Roots keep their order.
    if (!parent_) return;
    auto& list = parent_->children_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == this; });
    if (it + 1 == list.end()) return;
    // Moves this object to the end and closes the gap: for b in a, b, c, d the result is a, c, d,
    // b.
    std::rotate(it, it + 1, list.end());
    SceneChanges::Mark();
}

// Takes one name per level, and the first child with that name wins. There is no backtracking:
// with two children named "a", "a/b" looks for "b" only under the first.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* node = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const GameObject* next = nullptr;
        for (const auto& child : node->children_)
            if (child->name_ == head) {
                next = child.get();
                break;
            }
        if (!next) return nullptr;
        node = next;
    }
    // An empty path never leaves this object and gives nullptr, not the object itself.
    return node == this ? nullptr : const_cast<GameObject*>(node);
}

// A child's subtree is searched before its next sibling, so a deep match under the first child
// beats a direct second child. This object's own name is not tested.
GameObject* GameObject::FindDescendant(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) return child.get();
        if (auto* found = child->FindDescendant(name)) return found;
    }
    return nullptr;
}

GameObject* GameObject::Instantiate(const GameObject* original, GameObject* parent) {
    if (!original) throw std::invalid_argument("Instantiate: no template");
    World* world = World::Current();
    GameObject* root = world->CreateObject(original->name() + "(Clone)", parent);
    root->transform() = original->transform();
    // Copy the tree: objects first (hidden ones stay hidden), then components with references mapped.
    std::unordered_map<const GameObject*, GameObject*> map;
    struct Pending {
        GameObject* target;
        const GameObject* source;
    };
    std::vector<Pending> todo{{root, original}};
    map[original] = root;
    // The list grows during the loop, so it is walked by index and each entry is copied out; a
    // push may reallocate it. Parents are therefore created before their children.
    for (std::size_t i = 0; i < todo.size(); ++i) {
        auto [target, source] = todo[i];
        for (const auto& child : source->children_) {
            GameObject* copy = world->CreateObject(child->name(), target);
            copy->transform() = child->transform();
            // Written directly, since the copy has no components yet that would need notifying.
            copy->active_ = child->active_;
            map[child.get()] = copy;
            todo.push_back({copy, child.get()});
        }
    }
    // Components wait until every object exists, so a reference to any object in the template can
    // be mapped.
    for (auto [target, source] : todo) {
        for (const auto& c : source->components_) {
            auto cloned = c->Clone();
            if (!cloned) continue;
            // Cleared so that the copy cannot act on the template's graphic.
            if (auto* sel = dynamic_cast<Selectable*>(cloned.get())) sel->targetGraphic = nullptr;
            if (auto* scroll = dynamic_cast<ScrollRect*>(cloned.get())) {
                auto it = map.find(scroll->content);
                // Content inside the template maps to its copy; content outside it becomes null.
                scroll->content = it != map.end() ? it->second : nullptr;
            }
            // Clone may carry the template's progress flags over; resetting them lets the copy go
            // through its own Awake, OnEnable and Start.
            cloned->awoken_ = cloned->started_ = cloned->enableNotified_ = false;
            cloned->messages_.clear();
            target->Attach(std::move(cloned));
        }
    }
    // The root's hidden state is applied last, through SetActive, after the components are
    // attached.
    if (!original->active_) root->SetActive(false);
    return root;
}

void GameObject::Destroy(GameObject* object) {
    if (!object || object->destroyRequested_) return;
    // destroyed() is true from here on for the whole subtree, and a second request is ignored.
    object->destroyRequested_ = true;
    SceneChanges::Mark();
    object->world_->ScheduleDestroy(object);
}

void GameObject::DestroyImmediate(GameObject* object) {
    if (!object || object->removed_ || !object->world_) return;
    object->world_->RemoveNow(object);
}

Placement Placement::OfRoot(const GameObject& root) {
    Placement p;
    p.size = root.Size();
    p.pivot = root.transform().pivot;
    p.origin = root.LocalPosition();
    p.scale = {root.transform().localScale->x, root.transform().localScale->y};
    return p;
}

Placement Placement::OfChild(const GameObject& child) const {
    const Transform& t = child.transform();
    // The parent's lower left corner relative to its pivot, unscaled: size 200 x 100 with pivot
    // 0.5, 0.5 gives -100, -50.
    const Vec2 parentMin = Vec2{} - size * pivot;
    const Vec2 amin = parentMin + size * t.anchorMin;
    const Vec2 amax = parentMin + size * t.anchorMax;
    Placement p;
    // With anchors 0 and 1 the child spans the parent, so sizeDelta acts as a margin: width 200
    // with sizeDelta -20 gives 180. With equal anchors, sizeDelta is the size.
    p.size = (amax - amin) + t.sizeDelta;
    p.pivot = t.pivot;
    // The offset is multiplied by the parent's accumulated scale only; the child's own scale works
    // around its pivot and does not move it.
    p.origin = origin + (amin + (amax - amin) * t.pivot + t.anchoredPosition) * scale;
    p.scale = scale * Vec2{t.localScale->x, t.localScale->y};
    return p;
}

Rect Placement::rect() const {
    const Vec2 min = origin - size * pivot * scale;
    Rect r{min.x, min.y, size.x * scale.x, size.y * scale.y};
    // A negative scale puts the computed corner on the far side. Width 100, scale -1, pivot 0.5
    // and origin 0 give x 50 and width -100, which become x -50 and width 100.
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

Vec2 GameObject::Size() const {
    if (!parent_) {
        // A root canvas takes its size from the reference resolution and ignores sizeDelta; sizes
        // below it derive from that.
        if (auto* canvas = GetComponent<Canvas>()) return canvas->referenceResolution;
        return transform_.sizeDelta;
    }
    const Vec2 parentSize = parent_->Size();
    return parentSize * (transform_.anchorMax - transform_.anchorMin) + transform_.sizeDelta;
}

Vec2 GameObject::LocalPosition() const {
    if (!parent_) {
        // Puts the canvas's lower left corner at 0, 0: a 1920 x 1080 canvas with pivot 0.5, 0.5
        // lies at 960, 540.
        if (GetComponent<Canvas>()) return Size() * transform_.pivot;
        return transform_.anchoredPosition;
    }
    // The same anchor arithmetic as Placement::OfChild, without scale; the two must stay in step
    // or WorldPosition and WorldRect would disagree.
    const Vec2 p = parent_->Size();
    const Vec2 parentMin = Vec2{} - p * parent_->transform_.pivot;
    const Vec2 amin = parentMin + p * transform_.anchorMin;
    const Vec2 amax = parentMin + p * transform_.anchorMax;
    const Vec2 anchorRef = amin + (amax - amin) * transform_.pivot;
    return anchorRef + transform_.anchoredPosition;
}

void GameObject::SetLocalPosition(Vec2 position) {
    // Shifts by the difference, so the anchors stay as they are: moving from 30 to 50 turns an
    // anchoredPosition of 5 into 25.
    transform_.anchoredPosition = transform_.anchoredPosition + (position - LocalPosition());
}

Vec2 GameObject::WorldScale() const {
    Vec2 s{transform_.localScale->x, transform_.localScale->y};
    for (const GameObject* p = parent_; p; p = p->parent_)
        s = s * Vec2{p->transform_.localScale->x, p->transform_.localScale->y};
    return s;
}

Vec2 GameObject::WorldPosition() const {
    if (!parent_) return LocalPosition();
    // LocalPosition is in the parent's units, so the parent's scale applies and this object's own
    // does not.
    return parent_->WorldPosition() + LocalPosition() * parent_->WorldScale();
}

void GameObject::SetWorldPosition(Vec2 position) {
    if (!parent_) {
        SetLocalPosition(position);
        return;
    }
    const Vec2 s = parent_->WorldScale();
    const Vec2 rel = position - parent_->WorldPosition();
    // Undoes WorldPosition. On an axis where the parent's scale is 0 no local value can reach the
    // target, so 0 is used.
    SetLocalPosition({s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0});
}

// The object's own localScale is not applied here, unlike in WorldRect.
Rect GameObject::LocalRect() const {
    const Vec2 size = Size();
    const Vec2 pos = LocalPosition();
    const Vec2 min = pos - size * transform_.pivot;
    return {min.x, min.y, size.x, size.y};
}

Rect GameObject::WorldRect() const {
    std::vector<const GameObject*> chain;
    for (const GameObject* o = this; o; o = o->parent_) chain.push_back(o);
    Placement place = Placement::OfRoot(*chain.back());
    // The chain runs from the object up to its root, so it is read backwards, starting just below
    // the root. Each level is computed once, where Size and WorldPosition would climb again for
    // every step.
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) place = place.OfChild(**it);
    return place.rect();
}

}  // namespace engine
