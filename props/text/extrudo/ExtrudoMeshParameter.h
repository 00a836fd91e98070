/*
 * Holds the geometry values behind getters, with setters that report changes in two ways: an event
 * for listeners and a flag inherited from SettingsFlags for whoever polls. The text is the
 * exception and sets just the flag. Defaults are assigned directly and raise no event.
 */
#pragma once
// Geometry settings of extruded text: depth, bevel, outline resolution, back face, texture
// coordinates, tangents, font name and text.
#include "props/text/extrudo/ExtrudoTypes.h"
#include "props/text/extrudo/FloatCurve.h"
#include "props/text/extrudo/GenericEventArgs.h"
#include "props/text/extrudo/SettingsFlags.h"

#include <memory>
#include <string>

namespace Halvane::Extrudo {

class ExtrudoMeshParameter : public SettingsFlags {
public:
    using CurvePtr = std::shared_ptr<FloatCurve>;

    // Handlers receive the new value as the argument. Whether the getter on the sender already
    // returns it depends on the order the setter passes to SetAndNotify; for depth it still
    // returns the old one.
    ChangeEvent<ExtrudoMeshParameter, float> DepthChanged;
    ChangeEvent<ExtrudoMeshParameter, float> BevelChanged;
    ChangeEvent<ExtrudoMeshParameter, Extrudo::BevelStyle> BevelStyleChanged;
    ChangeEvent<ExtrudoMeshParameter, CurvePtr> BevelProfileChanged;
    ChangeEvent<ExtrudoMeshParameter, bool> UseFaceUVsChanged;
    ChangeEvent<ExtrudoMeshParameter, float> ResolutionChanged;
    ChangeEvent<ExtrudoMeshParameter, bool> HasBackfaceChanged;
    ChangeEvent<ExtrudoMeshParameter, bool> GenerateTangentsChanged;
    ChangeEvent<ExtrudoMeshParameter, std::string> FontNameChanged;

    float Depth() const { return depth_; }
    void SetDepth(float v); // clamped to at least 0
    float Bevel() const { return bevel_; }
    void SetBevel(float v); // clamped to at least 0
    // The getter's name hides the enum inside the class, hence the qualified type.
    Extrudo::BevelStyle BevelStyle() const { return bevelStyle_; }
    void SetBevelStyle(Extrudo::BevelStyle v);
    // Returns the held pointer, so the curve can be edited through it without an event or a flag.
    const CurvePtr& BevelProfile() const { return bevelProfile_; }
    void SetBevelProfile(CurvePtr v);
    bool UseFaceUVs() const { return useFaceUVs_; }
    void SetUseFaceUVs(bool v);
    float Resolution() const { return resolution_; }
    void SetResolution(float v);
    bool HasBackface() const { return hasBackface_; }
    void SetHasBackface(bool v);
    bool GenerateTangents() const { return generateTangents_; }
    void SetGenerateTangents(bool v);
    const std::string& FontName() const { return fontName_; }
    void SetFontName(const std::string& v);
    // The reference shows later changes too; copy the string to keep an earlier text.
    const std::u16string& Text() const { return text_; }
    void SetText(const std::u16string& v);

private:
    float depth_ = 0;
    float bevel_ = 0;
    Extrudo::BevelStyle bevelStyle_ = Extrudo::BevelStyle::Round;
    // Null until a profile is set, so readers have to test it.
    CurvePtr bevelProfile_;
    bool useFaceUVs_ = false;
    float resolution_ = 0.01f;
    bool hasBackface_ = false;
    bool generateTangents_ = false;
    std::string fontName_;
    std::u16string text_ = u"Extrudo";
};

} // namespace Halvane::Extrudo
