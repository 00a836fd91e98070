/*
 * Stores the layout settings and records what a change calls for: a new size requests a rebuild,
 * the other settings mark the object modified. Settings with an event use a shared store-and-raise
 * helper, except the major alignment, which does the same by hand. The rest have no event and are
 * noticed through the flag alone.
 */
#include "props/text/extrudo/ExtrudoLayoutParameter.h"

namespace Halvane::Extrudo {

ExtrudoLayoutParameter::ExtrudoLayoutParameter()
    : curveXZ_(std::make_shared<FloatCurve>(FloatCurve::FlatZero())),
      curveXY_(std::make_shared<FloatCurve>(FloatCurve::FlatZero())),
      curveRadius_(std::make_shared<FloatCurve>(FloatCurve::FlatZero())) {}

// Every layout event is raised after the value is stored.

// Marked modified on every assignment, also of the same value.
void ExtrudoLayoutParameter::SetIsHorizontal(bool v) {
    SetAndNotify(*this, isHorizontal_, v, IsHorizontalLayoutChanged, Notify::StoreThenRaise);
    MarkModified();
}

// The one setting marked modified before its event runs.
void ExtrudoLayoutParameter::SetMajor(Align v) {
    if (v == major_) return;
    major_ = v;
    MarkModified();
    MajorChanged.Invoke(*this, v);
}

void ExtrudoLayoutParameter::SetMinor(Align v) {
    // The helper reports whether the value changed, so the flag is set only then, after the
    // listeners have run.
    if (SetAndNotify(*this, minor_, v, MinorChanged, Notify::StoreThenRaise)) MarkModified();
}

void ExtrudoLayoutParameter::SetSize(float v) {
    if (SetAndNotify(*this, size_, v, SizeChanged, Notify::StoreThenRaise)) RequestRebuild();
}

void ExtrudoLayoutParameter::SetSpacing(float v) {
    if (SetAndNotify(*this, spacing_, v, LineSpacingChanged, Notify::StoreThenRaise)) MarkModified();
}

void ExtrudoLayoutParameter::SetGlyphSpacing(float v) {
    if (SetAndNotify(*this, glyphSpacing_, v, GlyphSpacingChanged, Notify::StoreThenRaise)) MarkModified();
}

void ExtrudoLayoutParameter::SetCurveXZ(CurvePtr v) {
    // Not compared with the old pointer: a curve edited in place and assigned again still counts
    // as a change.
    curveXZ_ = std::move(v);
    MarkModified();
}

void ExtrudoLayoutParameter::SetCurveXY(CurvePtr v) {
    curveXY_ = std::move(v);
    MarkModified();
}

void ExtrudoLayoutParameter::SetOrientationXZ(bool v) {
    if (v == orientationXZ_) return;
    // No event runs between flag and value, so their order here has no effect.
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
    // The comparison is exact, so even a tiny difference marks a change.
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
    // Compares pointers, not contents: assigning the same curve again after editing it marks
    // nothing, unlike the two setters for the plane curves.
    if (v == curveRadius_) return;
    MarkModified();
    curveRadius_ = std::move(v);
}

} // namespace Halvane::Extrudo
