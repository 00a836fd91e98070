/*
 * Setters for the renderer settings, plus materials that are created on first read. Scalar
 * settings go through Assign; materials are checked first and, once accepted, set the flag without
 * an event.
 */
#include "props/text/extrudo/ExtrudoRenderParameter.h"

#include "engine/gpu/Material.h"
#include "engine/log/Log.h"

#include <algorithm>

namespace Halvane::Extrudo {

namespace {
// Stores, raises when anyone listens, marks modified: the rule of every renderer setting.
template <typename T>
void Assign(ExtrudoRenderParameter& self, T& field, T v, const ChangeEvent<ExtrudoRenderParameter, T>& event,
            bool& modified) {
    // Storing first lets handlers read the new value from the record. The flag comes last, so it
    // ends up set even if a handler clears it.
    field = v;
    event.Invoke(self, field);
    modified = true;
}
} // namespace

void ExtrudoRenderParameter::SetShadowCastMode(ShadowCastingMode v) {
    Assign(*this, shadowCastMode_, v, ShadowCastingModeChanged, modified_);
}
void ExtrudoRenderParameter::SetReceiveShadows(bool v) {
    Assign(*this, receiveShadows_, v, ReceiveShadowsChanged, modified_);
}
void ExtrudoRenderParameter::SetProbeUsage(LightProbeUsage v) {
    Assign(*this, probeUsage_, v, LightProbeUsageChanged, modified_);
}
void ExtrudoRenderParameter::SetApplyLayerSettings(bool v) {
    Assign(*this, applyLayerSettings_, v, ApplyLayerSettingsChanged, modified_);
}

const ExtrudoRenderParameter::Materials3& ExtrudoRenderParameter::Materials() {
    // This lazy fill is why the getter is not const. All three slots share one material, so
    // editing it changes every part.
    if (materials_.empty()) {
        auto standard = Engine::Material::Create("Standard");
        materials_.assign(3, standard);
    }
    return materials_;
}

void ExtrudoRenderParameter::SetMaterials(const Materials3* v) {
    // An empty list passes this test and is refused by the length check. A refusal keeps the old
    // materials and flag.
    if (!v || std::any_of(v->begin(), v->end(), [](const auto& m) { return !m; })) {
        Engine::Log::Warning("Given Value is null. Ignoring set.");
        return;
    }
    if (v->size() != 3) {
        Engine::Log::Warning("Given array length is != 3. Ignoring set.");
        return;
    }
    materials_ = *v;
    modified_ = true;
}

} // namespace Halvane::Extrudo
