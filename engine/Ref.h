#pragma once

#include <memory>

#include "engine/GameObject.h"

namespace engine {

// A reference to a scene object that notices when the object leaves the scene (destroyed at
// once, or freed at the end of the frame) without ever reading the object's memory to find out.
// A Destroy that is still pending keeps the object alive, as it is still in the scene.
class Ref {
public:
    Ref() = default;
    Ref(GameObject* object) {  // NOLINT: a reference converts from the object it refers to
        if (!object || object->removed_) return;
        if (!object->self_) object->self_ = std::make_shared<GameObject*>(object);
        cell_ = object->self_;
    }

    GameObject* get() const { return cell_ ? *cell_ : nullptr; }
    GameObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { cell_.reset(); }

private:
    std::shared_ptr<GameObject*> cell_;
};

}  // namespace engine
