#pragma once
// Copying components between scene objects. A component kind takes part once its copy of the
// settings it exposes is registered; kinds without one are not copied.
#include "engine/scene/SceneObject.h"

#include <functional>
#include <typeindex>

namespace Halvane::Extrudo::Extensions {

class ComponentCopiers {
public:
    using Copy = std::function<void(const Engine::Component& from, Engine::Component& to)>;
    using Add = std::function<Engine::Component*(Engine::SceneObject& object)>;

    // Registers (or replaces) the kind T with the copy of its settings.
    template <typename T>
    static void Register(void (*copy)(const T& from, T& to)) {
        set(
            typeid(T), [](Engine::SceneObject& o) -> Engine::Component* { return o.AddComponent<T>(); },
            [copy](const Engine::Component& from, Engine::Component& to) {
                copy(static_cast<const T&>(from), static_cast<T&>(to));
            });
    }

    struct Entry {
        Add add;
        Copy copy;
    };
    // The registered kind, or null.
    static const Entry* Find(std::type_index kind);

private:
    static void set(std::type_index kind, Add add, Copy copy);
};

// Adds a component of the given one's exact kind to `object` with its settings copied; the
// object keeps its own name. Null when there is no component or its kind is not registered.
Engine::Component* AddComponentClone(Engine::SceneObject& object, const Engine::Component* component);

// Copies `other`'s settings into `component` when both are of exactly the same registered kind
// and returns `component`; null otherwise, with nothing changed.
Engine::Component* GetCopyOf(Engine::Component& component, const Engine::Component& other);

} // namespace Halvane::Extrudo::Extensions
