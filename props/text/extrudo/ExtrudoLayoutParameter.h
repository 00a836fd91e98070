/*
 * Holds the settings that decide where glyphs go and how large they are. Setters store a value and
 * leave a mark in the flags base class, telling apart changes that need a rebuild from those that
 * don't. The builder reads the object when the font arrives, not when the build is requested, so
 * values set during loading already count.
 */
#pragma once
// Layout settings of extruded text: orientation, alignment, size, spacing, offset curves and
// circular placement. Setters follow each setting's own rule for events and flags.
#include "props/text/extrudo/ExtrudoTypes.h"
#include "props/text/extrudo/FloatCurve.h"
#include "props/text/extrudo/GenericEventArgs.h"
#include "props/text/extrudo/SettingsFlags.h"

#include <memory>

namespace Halvane::Extrudo {

class ExtrudoLayoutParameter : public SettingsFlags {
public:
    using CurvePtr = std::shared_ptr<FloatCurve>;

    // Gives each of the three curves a flat zero curve, so none is null at the start; the setters
    // store a null as given.
    ExtrudoLayoutParameter();

    // Listeners get this object and the new value.
    ChangeEvent<ExtrudoLayoutParameter, bool> IsHorizontalLayoutChanged;
    ChangeEvent<ExtrudoLayoutParameter, Align> MajorChanged;
    ChangeEvent<ExtrudoLayoutParameter, Align> MinorChanged;
    ChangeEvent<ExtrudoLayoutParameter, float> SizeChanged;
    ChangeEvent<ExtrudoLayoutParameter, float> LineSpacingChanged;
    ChangeEvent<ExtrudoLayoutParameter, float> GlyphSpacingChanged;

    bool IsHorizontal() const { return isHorizontal_; }
    void SetIsHorizontal(bool v);
    Align Major() const { return major_; }
    void SetMajor(Align v);
    Align Minor() const { return minor_; }
    void SetMinor(Align v);
    float Size() const { return size_; }
    void SetSize(float v);
    float Spacing() const { return spacing_; }
    void SetSpacing(float v);
    float GlyphSpacing() const { return glyphSpacing_; }
    void SetGlyphSpacing(float v);
    // The pointer leads to the live curve: editing it changes the layout without setting a flag.
    const CurvePtr& CurveXZ() const { return curveXZ_; }
    void SetCurveXZ(CurvePtr v);
    const CurvePtr& CurveXY() const { return curveXY_; }
    void SetCurveXY(CurvePtr v);
    bool OrientationXZ() const { return orientationXZ_; }
    void SetOrientationXZ(bool v);
    bool OrientationXY() const { return orientationXY_; }
    void SetOrientationXY(bool v);
    bool OrientationCircular() const { return orientationCircular_; }
    void SetOrientationCircular(bool v);
    // Start and end angle of circular placement, degrees.
    float StartRadius() const { return startRadius_; }
    void SetStartRadius(float v);
    float EndRadius() const { return endRadius_; }
    void SetEndRadius(float v);
    float CircleRadius() const { return circleRadius_; }
    void SetCircleRadius(float v);
    bool AnimateRadius() const { return animateRadius_; }
    void SetAnimateRadius(bool v);
    const CurvePtr& CurveRadius() const { return curveRadius_; }
    void SetCurveRadius(CurvePtr v);

    // Marks a change without assigning a value, as is needed after a curve was edited in place.
    void ForceUpdate() { MarkModified(); }

private:
    // These starting values bypass the setters, so construction raises no event and sets no flag
    // through them.
    bool isHorizontal_ = true;
    Align major_ = Align::Base;
    Align minor_ = Align::Base;
    float size_ = 1;
    float spacing_ = 1;
    float glyphSpacing_ = 0;
    CurvePtr curveXZ_, curveXY_;
    bool orientationXZ_ = false, orientationXY_ = false, orientationCircular_ = false;
    // The defaults span half a circle, from 0 to 180 degrees, at radius 10.
    float startRadius_ = 0, endRadius_ = 180, circleRadius_ = 10;
    bool animateRadius_ = false;
    CurvePtr curveRadius_;
};

} // namespace Halvane::Extrudo
