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

} // namespace Halvane::Extrudo
