/*
 * Fills parameter tables with the font, text and style rows and their starting values. The
 * interface language picks the default font in two forms, an index and a path, and both must name
 * the same font. The style lists take from the caller just the two values that differ between its
 * users.
 */
#include "props/text/TextFontRows.h"

#include "core/Extension.h"
#include "core/StringTable/StringTable.h"

namespace Quorvel::Data {

int DefaultTextFont() { return StringTable::Language() == ELanguage::Chinese ? 11 : 0; }

void AddFontAndTextRows(ParamTable& t) {
    using I = EParamInfluencer;
    const bool chinese = StringTable::Language() == ELanguage::Chinese;
    // The path has the folder and name form, without an extension, that ViewText::ResetFont splits
    // at the slash. A change to the index in DefaultTextFont needs a matching change here.
    t.Browse("_font", DefaultTextFont(), "explorer/font").Clamp().Influence().Do([&](PEnum& p) {
        p.PickedFont = chinese ? "Chinese/NotoSansSC" : "English/Roboto";
    });
    t.Text("_text", Extension::LocString("_default_text")).Influence(I::Curve, I::Expression);
}

void AddTextStyleLists(ParamTable& t, float glowInner, float shadowAlpha) {
    // A row is read back by its list's key plus its own, as in "_outline/_width", so "_color" can
    // recur in three lists without a clash.
    auto outline = t.SwitchedList("_outline");
    outline.Color("_color", 0.5f, 0.5f, 0.5f, 1);
    outline.Float("_width", 0.1f, 0.0f, 1.0f).Clamp();
    outline.Float("_softness", 0.0f, 0.0f, 1.0f).Clamp();

    auto glow = t.SwitchedList("_glow");
    glow.Color("_color", 1, 0.92156863f, 0.015686275f, 1);
    glow.Float("_offset", 0.1f, -1.0f, 1.0f).Clamp();
    glow.Float("_inner", glowInner, 0.0f, 1.0f).Clamp();
    glow.Float("_outer", 0.5f, 0.0f, 1.0f).Clamp();
    glow.Float("_power", 0.75f, 0.0f, 1.0f).Clamp();

    auto shadow = t.SwitchedList("_shadow");
    shadow.Color("_color", 0, 0, 0, shadowAlpha);
    shadow.Float("_offsetX", 0.5f, -1.0f, 1.0f).Clamp();
    shadow.Float("_offsetY", -0.5f, -1.0f, 1.0f).Clamp();
    shadow.Float("_dilate", 0.0f, -1.0f, 1.0f).Clamp();
    shadow.Float("_softness", 0.0f, 0.0f, 1.0f).Clamp();

    auto bevel = t.SwitchedList("_bevel");
    bevel.Choice("_type", 0, {"_OuterBevel", "_InnerBevel"});
    bevel.Float("_amount", 0.5f, 0.0f, 1.0f).Clamp();
    bevel.Float("_offset", -0.05f, -0.5f, 0.5f).Clamp();
    bevel.Float("_width", 0.3f, -0.5f, 0.5f).Clamp();
    bevel.Float("_roundness", 0.0f, 0.0f, 1.0f).Clamp();
    // Kept in degrees; ApplyTextStyle turns it into radians for the material.
    bevel.Float("_light_angle", 180.0f, 0.0f, 360.0f).Cycle(360.0f);
    bevel.Color("_specular_color", 1, 1, 1, 1);
    bevel.Float("_specular_power", 2.0f, 0.0f, 4.0f).Clamp();
    bevel.Float("_reflectivity_power", 5.0f, 5.0f, 15.0f).Clamp();
    bevel.Float("_diffuse_shadow", 0.5f, 0.0f, 1.0f).Clamp();
    bevel.Float("_ambient_shadow", 0.5f, 0.0f, 1.0f).Clamp();
}

} // namespace Quorvel::Data
