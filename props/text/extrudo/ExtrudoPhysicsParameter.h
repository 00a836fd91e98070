/*
 * A plain record of physics settings that is polled, not observed: setters raise no events, and
 * CheckClearModified tells the reader whether anything changed since it last asked.
 */
#pragma once
// Rigid-body and collider settings of the extruded-text scene component: an assignment marks the
// record modified only when the value changes. The component applies them at each build.
#include "props/text/extrudo/GlyphComponents.h"

#include <optional>

namespace Halvane::Extrudo {

class ExtrudoPhysicsParameter {
public:
    enum class ColliderType { None = 0, Box = 1, Mesh = 2 };

// Expands to a public getter and setter plus a private field, then reopens the public section so
// the next use starts there. The optional surface compares by content: the same friction and
// bounce is no change, but going from empty to set is.
#define QV_EXTRUDO_SETTING(Type, Name, init)   \
    Type Name() const { return Name##_; }      \
    void Set##Name(Type v) {                   \
        if (!(v == Name##_)) modified_ = true; \
        Name##_ = v;                           \
    }                                          \
                                               \
private:                                       \
    Type Name##_ = init;                       \
                                               \
public:
    QV_EXTRUDO_SETTING(ColliderType, Collider, ColliderType::None)
    QV_EXTRUDO_SETTING(std::optional<PhysicsSurface>, ColliderMaterial, std::nullopt)
    QV_EXTRUDO_SETTING(bool, ColliderIsTrigger, false)
    QV_EXTRUDO_SETTING(bool, ColliderIsConvex, false)
    QV_EXTRUDO_SETTING(bool, CreateRigidBody, false)
    QV_EXTRUDO_SETTING(float, RigidbodyMass, 1.0f)
    QV_EXTRUDO_SETTING(float, RigidbodyDrag, 0.0f)
    QV_EXTRUDO_SETTING(float, RigidbodyAngularDrag, 0.05f)
    QV_EXTRUDO_SETTING(bool, RigidbodyUseGravity, false)
    QV_EXTRUDO_SETTING(bool, RigidbodyIsKinematic, false)
#undef QV_EXTRUDO_SETTING

    bool CheckClearModified() {
        // Reading resets the flag, so a second reader would see false. Setting the mass from 1 to
        // 2 and back to 1 still reports true once.
        const bool was = modified_;
        modified_ = false;
        return was;
    }

private:
    bool modified_ = false;
};

} // namespace Halvane::Extrudo
