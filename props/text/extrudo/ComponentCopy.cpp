/*
 * Keeps a table from component type to an add and a copy function, which the two copying functions
 * look up by the component's runtime type. A type derived from a registered one is not found
 * unless registered itself.
 */
#include "props/text/extrudo/ComponentCopy.h"

#include <map>

namespace Halvane::Extrudo::Extensions {

namespace {
// Built on first use, so registration during static initialisation finds a live table.
std::map<std::type_index, ComponentCopiers::Entry>& Table() {
    static std::map<std::type_index, ComponentCopiers::Entry> table;
    return table;
}
} // namespace

void ComponentCopiers::set(std::type_index kind, Add add, Copy copy) {
    Table()[kind] = Entry{std::move(add), std::move(copy)};
}

const ComponentCopiers::Entry* ComponentCopiers::Find(std::type_index kind) {
    auto it = Table().find(kind);
    return it == Table().end() ? nullptr : &it->second;
}

Engine::Component* AddComponentClone(Engine::SceneObject& object, const Engine::Component* component) {
    if (!component || component->IsDestroyed()) return nullptr;
    const auto* entry = ComponentCopiers::Find(typeid(*component));
    if (!entry) return nullptr;
    Engine::Component* made = entry->add(object);
    if (made) entry->copy(*component, *made);
    return made;
}

Engine::Component* GetCopyOf(Engine::Component& component, const Engine::Component& other) {
    // The registered copy casts both sides without checking, so the types must match exactly
    // first.
    if (std::type_index(typeid(component)) != std::type_index(typeid(other))) return nullptr;
    const auto* entry = ComponentCopiers::Find(typeid(component));
    if (!entry) return nullptr;
    entry->copy(other, component);
    return &component;
}

} // namespace Halvane::Extrudo::Extensions
