/*
 * Copies a text prop's style values at one time into a distance-field material. Small lookup
 * helpers join the prefix to a key and turn a missing parameter into zero, so the same code serves
 * props with different sets of groups. The face and render state are written first, then bevel,
 * outline, shadow and glow, none of which depends on another.
 */
#include "props/text/TextStyleMaterial.h"

#include "model/params/PBool.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"

namespace Quorvel::Text {

namespace {
constexpr float kPi = 3.1415927f;
}

void ApplyTextStyle(const Data::NData& prop, Engine::Material& mat, float time, bool is3D, const std::string& prefix,
                    const glm::vec4& faceColor, float faceDilate) {
    // With the prefix "_style/" the key "_bevel/_width" is read from "_style/_bevel/_width"; a
    // missing parameter or one of another type gives 0.
    auto f = [&](const std::string& key) {
        auto p = prop.Get<Data::PFloat>(prefix + key);
        return p ? p->Eval(time) : 0.0f;
    };
    auto color = [&](const std::string& key) {
        auto p = prop.Get<Data::PColor>(prefix + key);
        const Data::Color c = p ? p->EvalColor(time) : Data::Color(0, 0, 0, 0);
        return glm::vec4(c.r, c.g, c.b, c.a);
    };
    auto on = [&](const std::string& key) {
        auto p = prop.Get<Data::PBool>(prefix + key);
        return p && Data::TruncToInt(p->Eval(time)) > 0;
    };
    // Tells an absent group from one that is switched off. For bevel, shadow and glow an absent
    // group leaves the material's earlier values in place.
    auto has = [&](const std::string& group) { return prop.GetParam(prefix + group) != nullptr; };
    mat.SetColor("_FaceColor", faceColor);
    mat.SetFloat("_FaceDilate", faceDilate);
    mat.SetInt("_Cull", 0);
    mat.SetInt("_ZTest", is3D ? 2 : 8);
    mat.SetInt("_ZWrite", 0);
    mat.SetInt("_SrcFactor", 5);
    mat.SetInt("_DstFactor", 10);

    mat.SetInt("_enable_bevel", has("_bevel") && on("_bevel/_enable") ? 1 : 0);
    // The values are written even while the bevel is off; "_enable_bevel" carries the on or off
    // state. Shadow and glow work the same way.
    if (has("_bevel")) {
        auto bevelType = prop.Get<Data::PEnum>(prefix + "_bevel/_type");
        mat.SetInt("_ShaderFlags", bevelType ? Data::TruncToInt(bevelType->Eval()) : 0);
        mat.SetFloat("_Bevel", f("_bevel/_amount"));
        mat.SetFloat("_BevelOffset", f("_bevel/_offset"));
        mat.SetFloat("_BevelWidth", f("_bevel/_width"));
        mat.SetFloat("_BevelClamp", 0.0f);
        mat.SetFloat("_BevelRoundness", f("_bevel/_roundness"));
        // Degrees to radians: 180 becomes 3.1415927.
        mat.SetFloat("_LightAngle", f("_bevel/_light_angle") / 180.0f * kPi);
        mat.SetColor("_SpecularColor", color("_bevel/_specular_color"));
        mat.SetFloat("_SpecularPower", f("_bevel/_specular_power"));
        mat.SetFloat("_Reflectivity", f("_bevel/_reflectivity_power"));
        mat.SetFloat("_Diffuse", f("_bevel/_diffuse_shadow"));
        mat.SetFloat("_Ambient", f("_bevel/_ambient_shadow"));
    }

    // No on or off flag is set for the outline, so off is expressed as zero width, zero softness
    // and a clear colour. Leaving these unwritten would keep the last outline on the material.
    const bool outline = has("_outline") && on("_outline/_enable");
    mat.SetFloat("_OutlineWidth", outline ? f("_outline/_width") : 0.0f);
    mat.SetFloat("_OutlineSoftness", outline ? f("_outline/_softness") : 0.0f);
    mat.SetColor("_OutlineColor", outline ? color("_outline/_color") : glm::vec4(0.0f));

    mat.SetInt("_enable_shadow", has("_shadow") && on("_shadow/_enable") ? 1 : 0);
    if (has("_shadow")) {
        mat.SetColor("_UnderlayColor", color("_shadow/_color"));
        mat.SetFloat("_UnderlayOffsetX", f("_shadow/_offsetX"));
        mat.SetFloat("_UnderlayOffsetY", f("_shadow/_offsetY"));
        mat.SetFloat("_UnderlayDilate", f("_shadow/_dilate"));
        mat.SetFloat("_UnderlaySoftness", f("_shadow/_softness"));
    }

    mat.SetInt("_enable_glow", has("_glow") && on("_glow/_enable") ? 1 : 0);
    if (has("_glow")) {
        mat.SetColor("_GlowColor", color("_glow/_color"));
        mat.SetFloat("_GlowOffset", f("_glow/_offset"));
        mat.SetFloat("_GlowInner", f("_glow/_inner"));
        mat.SetFloat("_GlowOuter", f("_glow/_outer"));
        mat.SetFloat("_GlowPower", f("_glow/_power"));
    }
}

} // namespace Quorvel::Text
