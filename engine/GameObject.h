#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/Changes.h"
#include "engine/Math.h"

namespace engine {

class GameObject;
class World;

// Position and layout rectangle of a scene object, in the units of its canvas (y up).
// The layout follows anchors and pivot: the rectangle's size is the parent's size between the
// anchors plus sizeDelta; anchoredPosition places the pivot relative to the anchors' reference point.
// Every change of a value counts as a scene change.
struct Transform {
    Watched<Vec2> anchorMin{Vec2{0.5f, 0.5f}};
    Watched<Vec2> anchorMax{Vec2{0.5f, 0.5f}};
    Watched<Vec2> pivot{Vec2{0.5f, 0.5f}};
    Watched<Vec2> anchoredPosition{};
    Watched<Vec2> sizeDelta{Vec2{100, 100}};
    Watched<Vec3> localScale{Vec3{1, 1, 1}};
    Watched<float> z = 0.0f;
};

// Base of everything attached to a scene object. The handlers are the engine's callbacks.
class Component {
public:
    virtual ~Component() = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on a shown object.
    bool isActiveAndEnabled() const;

    // Handlers, in the order the engine may call them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

    // A copy of this component for an instantiated template; nullptr if it is not copied.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }

    // This component makes its object show its children only inside its rectangle (a flag, as
    // raycasts ask it of every component under every touch).
    bool clipsChildren() const { return clips_; }

    // Delayed and repeating calls owned by this component (cancelled when it is destroyed).
    void Invoke(std::function<void()> action, float delaySeconds);
    void InvokeRepeating(std::function<void()> action, float delaySeconds, float periodSeconds);
    void CancelInvoke();

    // A method the host may call by name with one text (see World::SendMessage).
    void RegisterMessage(const std::string& method, std::function<void(const std::string&)> handler);

protected:
    // For components that only hold data (meshes, sprites, texts): the frame walks (starts,
    // updates, GUI, broadcasts) pass them by, and skip subtrees that hold nothing else.
    void SkipFrameWalks() { walked_ = false; }
    void ClipChildren() { clips_ = true; }

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool walked_ = true;
    bool clips_ = false;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;
    bool removed_ = false;  // taken off its object; freed at the end of the frame
    std::map<std::string, std::function<void(const std::string&)>> messages_;
};

// Where an object lies in canvas space. Tree walks compute it top-down, one step per level,
// instead of asking each object to climb its ancestors.
struct Placement {
    Vec2 size{};
    Vec2 pivot{};
    Vec2 origin{};  // the pivot's position
    Vec2 scale{1, 1};

    static Placement OfRoot(const GameObject& root);
    Placement OfChild(const GameObject& child) const;
    Rect rect() const;
};

class GameObject {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // A new root object in the current world.
    static GameObject* Create(const std::string& name, GameObject* parent = nullptr);
    // Finds a shown object by name anywhere in the current world ("a/b" walks children of a shown "a").
    static GameObject* Find(std::string_view name);
    // Copies a template with its children and copyable components under a parent (or as a root).
    static GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
    // Destroys at the end of the frame.
    static void Destroy(GameObject* object);
    // Takes the object and its children out of the scene now (OnDisable and OnDestroy run now);
    // the memory is freed at the end of the frame, so a walk in progress never touches freed objects.
    static void DestroyImmediate(GameObject* object);

    const std::string& name() const { return name_; }
    void SetName(std::string name);

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    // Destroy was called on it or on an ancestor.
    bool destroyed() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    // Moves the object under a new parent (nullptr: a root), keeping its local layout values.
    void SetParent(GameObject* parent);
    // The same, keeping the world position and world scale when worldPositionStays is true.
    void SetParent(GameObject* parent, bool worldPositionStays);
    // Moves `count` children from index `first` on to the end of `parent`'s children, in order,
    // in one pass (one at a time costs a search and a shift per child).
    void MoveChildren(std::size_t first, std::size_t count, GameObject* parent, bool worldPositionStays);
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    GameObject* GetChild(std::size_t index) const { return children_.at(index).get(); }
    std::size_t siblingIndex() const;
    void SetAsLastSibling();
    // Finds a direct child by name, shown or hidden; "a/b" walks down.
    GameObject* FindChild(std::string_view path) const;
    // Depth-first search of all descendants by name, shown or hidden.
    GameObject* FindDescendant(std::string_view name) const;

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren() const {
        std::vector<T*> out;
        CollectComponents<T>(out);
        return out;
    }
    void RemoveComponent(Component* component);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Layout rectangle in the parent's space and in canvas (world) space.
    Rect LocalRect() const;
    Rect WorldRect() const;
    // Scale accumulated from the root.
    Vec2 WorldScale() const;
    // Pivot position in the parent's space, which the anchors and anchoredPosition give.
    Vec2 LocalPosition() const;
    void SetLocalPosition(Vec2 position);
    // Pivot position in canvas space.
    Vec2 WorldPosition() const;
    void SetWorldPosition(Vec2 position);
    // Size of the layout rectangle (after anchors).
    Vec2 Size() const;

private:
    friend class World;
    friend class Ref;
    template <typename T>
    void CollectComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : children_) child->CollectComponents<T>(out);
    }
    void Attach(std::unique_ptr<Component> component);
    void NotifyActivation(bool nowActive);
    std::unique_ptr<GameObject> DetachChild(GameObject* child);
    void AddWalkedCount(std::ptrdiff_t delta);
    void CheckNotAncestorOf(const GameObject* parent) const;

    std::string name_;
    bool active_ = true;
    bool destroyRequested_ = false;
    bool removed_ = false;               // taken out of the scene by DestroyImmediate
    std::size_t walkedComponents_ = 0;   // components in this subtree that the frame walks visit
    std::shared_ptr<GameObject*> self_;  // made for the first Ref; cleared when the object leaves the scene
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    World* world_ = nullptr;
};

}  // namespace engine
