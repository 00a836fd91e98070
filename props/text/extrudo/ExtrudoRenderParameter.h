#pragma once
// Renderer settings of the extruded-text scene component. Every assignment stores, raises the
// setting's event and marks the record modified, also when the value is unchanged.
#include "props/text/extrudo/GenericEventArgs.h"
#include "props/text/extrudo/GlyphComponents.h"

#include <memory>
#include <vector>

namespace Halvane::Extrudo {

class ExtrudoRenderParameter {
public:
    using Materials3 = std::vector<std::shared_ptr<Engine::Material>>;

    ChangeEvent<ExtrudoRenderParameter, ShadowCastingMode> ShadowCastingModeChanged;
    ChangeEvent<ExtrudoRenderParameter, bool> ReceiveShadowsChanged;
    ChangeEvent<ExtrudoRenderParameter, LightProbeUsage> LightProbeUsageChanged;
    ChangeEvent<ExtrudoRenderParameter, bool> ApplyLayerSettingsChanged;

    ShadowCastingMode ShadowCastMode() const { return shadowCastMode_; }
    void SetShadowCastMode(ShadowCastingMode v);
    bool ReceiveShadows() const { return receiveShadows_; }
    void SetReceiveShadows(bool v);
    LightProbeUsage ProbeUsage() const { return probeUsage_; }
    void SetProbeUsage(LightProbeUsage v);
    bool ApplyLayerSettings() const { return applyLayerSettings_; }
    void SetApplyLayerSettings(bool v);

    // Front face, side, bevel. Read while unset: one new "Standard" material in all three slots.
    const Materials3& Materials();
    // Refuses null entries lists and lists of another length than three (warned).
    void SetMaterials(const Materials3* v);

    bool CheckClearModified() {
        const bool was = modified_;
        modified_ = false;
        return was;
    }

private:
    ShadowCastingMode shadowCastMode_ = ShadowCastingMode::On;
    bool receiveShadows_ = true;
    LightProbeUsage probeUsage_ = LightProbeUsage::Off;
    bool applyLayerSettings_ = true;
    Materials3 materials_;
    bool modified_ = true;
};

// Rigid-body and collider settings: an assignment marks the record modified only when the value
// changes. The component applies them at each build.
class ExtrudoPhysicsParameter {
public:
    enum class ColliderType { None = 0, Box = 1, Mesh = 2 };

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
        const bool was = modified_;
        modified_ = false;
        return was;
    }

private:
    bool modified_ = false;
};

} // namespace Halvane::Extrudo
