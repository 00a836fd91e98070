#include "props/text/extrudo/ExtrudoMeshParameter.h"

#include <algorithm>

namespace Halvane::Extrudo {

void ExtrudoMeshParameter::SetDepth(float v) {
    v = std::max(v, 0.0f);
    if (v == depth_) return;
    DepthChanged.Invoke(*this, v);
    depth_ = v;
    MarkModified();
}

void ExtrudoMeshParameter::SetBevel(float v) {
    v = std::max(v, 0.0f);
    if (v == bevel_) return;
    BevelChanged.Invoke(*this, v);
    bevel_ = v;
    MarkModified();
}

void ExtrudoMeshParameter::SetBevelStyle(Extrudo::BevelStyle v) {
    if (v == bevelStyle_) return;
    BevelStyleChanged.Invoke(*this, v);
    bevelStyle_ = v;
    MarkModified();
}

void ExtrudoMeshParameter::SetBevelProfile(CurvePtr v) {
    if (v == bevelProfile_) return;
    BevelProfileChanged.Invoke(*this, v);
    bevelProfile_ = std::move(v);
    MarkModified();
}

void ExtrudoMeshParameter::SetUseFaceUVs(bool v) {
    if (v == useFaceUVs_) return;
    UseFaceUVsChanged.Invoke(*this, v);
    useFaceUVs_ = v;
    MarkModified();
}

void ExtrudoMeshParameter::SetResolution(float v) {
    if (v == resolution_) return;
    resolution_ = v;
    ResolutionChanged.Invoke(*this, v);
    RequestRebuild();
}

void ExtrudoMeshParameter::SetHasBackface(bool v) {
    if (v == hasBackface_) return;
    hasBackface_ = v;
    HasBackfaceChanged.Invoke(*this, v);
    MarkModified();
}

void ExtrudoMeshParameter::SetGenerateTangents(bool v) {
    if (v == generateTangents_) return;
    generateTangents_ = v;
    GenerateTangentsChanged.Invoke(*this, v);
    MarkModified();
}

void ExtrudoMeshParameter::SetFontName(const std::string& v) {
    if (v != fontName_) {
        fontName_ = v;
        FontNameChanged.Invoke(*this, v);
    }
    RequestRebuild();
}

void ExtrudoMeshParameter::SetText(const std::u16string& v) {
    if (v == text_) return;
    MarkModified();
    text_ = v;
}

} // namespace Halvane::Extrudo
