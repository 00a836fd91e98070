#include "props/text/extrudo/ExtrudoLayoutParameter.h"

namespace Halvane::Extrudo {

ExtrudoLayoutParameter::ExtrudoLayoutParameter()
    : curveXZ_(std::make_shared<FloatCurve>(FloatCurve::FlatZero())),
      curveXY_(std::make_shared<FloatCurve>(FloatCurve::FlatZero())),
      curveRadius_(std::make_shared<FloatCurve>(FloatCurve::FlatZero())) {}

void ExtrudoLayoutParameter::SetIsHorizontal(bool v) {
    if (v != isHorizontal_) {
        isHorizontal_ = v;
        IsHorizontalLayoutChanged.Invoke(*this, v);
    }
    MarkModified();
}

void ExtrudoLayoutParameter::SetMajor(Align v) {
    if (v == major_) return;
    major_ = v;
    MarkModified();
    MajorChanged.Invoke(*this, v);
}

void ExtrudoLayoutParameter::SetMinor(Align v) {
    if (v == minor_) return;
    minor_ = v;
    MinorChanged.Invoke(*this, v);
    MarkModified();
}

void ExtrudoLayoutParameter::SetSize(float v) {
    if (v == size_) return;
    size_ = v;
    SizeChanged.Invoke(*this, v);
    RequestRebuild();
}

void ExtrudoLayoutParameter::SetSpacing(float v) {
    if (v == spacing_) return;
    spacing_ = v;
    LineSpacingChanged.Invoke(*this, v);
    MarkModified();
}

void ExtrudoLayoutParameter::SetGlyphSpacing(float v) {
    if (v == glyphSpacing_) return;
    glyphSpacing_ = v;
    GlyphSpacingChanged.Invoke(*this, v);
    MarkModified();
}

void ExtrudoLayoutParameter::SetCurveXZ(CurvePtr v) {
    curveXZ_ = std::move(v);
    MarkModified();
}

void ExtrudoLayoutParameter::SetCurveXY(CurvePtr v) {
    curveXY_ = std::move(v);
    MarkModified();
}

void ExtrudoLayoutParameter::SetOrientationXZ(bool v) {
    if (v == orientationXZ_) return;
    MarkModified();
    orientationXZ_ = v;
}

void ExtrudoLayoutParameter::SetOrientationXY(bool v) {
    if (v == orientationXY_) return;
    MarkModified();
    orientationXY_ = v;
}

void ExtrudoLayoutParameter::SetOrientationCircular(bool v) {
    if (v == orientationCircular_) return;
    MarkModified();
    orientationCircular_ = v;
}

void ExtrudoLayoutParameter::SetStartRadius(float v) {
    if (v != startRadius_) MarkModified();
    startRadius_ = v;
}

void ExtrudoLayoutParameter::SetEndRadius(float v) {
    if (v != endRadius_) MarkModified();
    endRadius_ = v;
}

void ExtrudoLayoutParameter::SetCircleRadius(float v) {
    if (v != circleRadius_) MarkModified();
    circleRadius_ = v;
}

void ExtrudoLayoutParameter::SetAnimateRadius(bool v) {
    if (v != animateRadius_) MarkModified();
    animateRadius_ = v;
}

void ExtrudoLayoutParameter::SetCurveRadius(CurvePtr v) {
    if (v == curveRadius_) return;
    MarkModified();
    curveRadius_ = std::move(v);
}

} // namespace Halvane::Extrudo
