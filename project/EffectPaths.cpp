/*
 * Holds the catalogue of effect asset paths and turns paths stored under older layouts into
 * current ones. Two constant tables list names by folder; the full set, the index of former store
 * effects and the index of fills are derived from them on first use and then shared unchanged.
 * Migrate returns current paths at once, then tries the lens-flare and audio folders, the other
 * fills, the two renames and finally a lookup by last component.
 */
#include "project/EffectPaths.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Quorvel::Project {

namespace {

// A path is the prefix and a name joined with nothing between them, so the prefix has to end in a
// slash.
struct Category {
    const char* prefix;
    std::vector<const char*> names;
};

// Names must be unique across these categories, since FormerStore is keyed by name alone and its
// emplace keeps the first. A store effect added here that the flat layout lacked also goes into
// NewerStoreNames, or old paths ending in that name would be redirected to it.
const std::vector<Category>& StoreCategories() {
    static const std::vector<Category> c = {
        {"_Effect/_AssetStore/_Blur/",
         {"_Bokeh", "_CrossBlur", "_DirectionalBlur", "_GaussianBlur", "_RayBlur", "_LensBlur", "_GlassBlur",
          "_ShapeBlur", "_SpotBlur", "_BubbleBlur"}},
        {"_Effect/_AssetStore/_Displacement/",
         {"_DisplacementMap", "_Dissolve", "_Glitch1", "_Glitch2", "_Glitch3", "_LumaFade", "_Mosaic", "_RandomShift"}},
        {"_Effect/_AssetStore/_Distort/",
         {"_LensDistortion", "_Mirror", "_PerspectiveTransform", "_PinchBulge", "_PolarCoordinates",
          "_RadialDistortion", "_Skew", "_Squeeze", "_StretchSegment", "_TurbulentDistortion", "_Twirl", "_Twist"}},
        {"_Effect/_AssetStore/_Glitch/", {"_GlitchBlock", "_GlitchLine"}},
        {"_Effect/_AssetStore/_Nature/",
         {"_Fire", "_Frost", "_RainDrops", "_Ripple", "_RipplePro", "_SaberEdge", "_Water", "_TrailRipple",
          "_RandomRipples"}},
        {"_Effect/_AssetStore/_RGB/",
         {"_ChromaticAberration", "_Prism", "_Prism1", "_Prism2", "_RGBBlur", "_RGBDisplacement", "_RGBRadial"}},
        {"_Effect/_AssetStore/_RayTracing/", {"_CrystalSphere", "_Diamond", "_GlassCube", "_GlassSphere"}},
        {"_Effect/_AssetStore/_Shine/",
         {"_Bling", "_Flare", "_Glow", "_GlowScan", "_LightRays", "_LightSweep", "_Rays", "_TrailLight", "_SoftGlow",
          "_StarGlow"}},
        {"_Effect/_AssetStore/_Stylize/",
         {"_Code",  "_Emboss",     "_FillColor", "_FilmCutting", "_FilmCutting_BW", "_FindEdges",     "_Invert",
          "_Manga", "_MotionTile", "_OldMovie",  "_OldMovie2",   "_Sketch",         "_Toon",          "_Vignette",
          "_SDF",   "_VHS",        "_Echo",      "_Grain",       "_PixelSorting",   "_PixelSorting2", "_PolyTrace"}},
    };
    return c;
}

// The _Effect/ names here take no part in the lookup of former store effects: a path such as
// _Effect/_Old/_Tint is left as it is.
const std::vector<Category>& OtherCategories() {
    static const std::vector<Category> c = {
        {"_Effect/",
         {"_BasicCorrection", "_CASSharpening", "_ChromaKey", "_LayerMask", "_LayerStyles", "_LayerStyles2", "_LumaKey",
          "_Lut", "_ShiftChannels", "_Soften", "_Tint", "_UnsharpMask"}},
        {"_Fill/_Pattern/",
         {"_4ColorGradient", "_GlowingRays", "_Grid", "_RadialRays", "_SolidColor", "_SpeedLine", "_Stripes"}},
        {"_Fill/_Procedural/", {"_FractalNoise", "_Smoke", "_WaterCaustics"}},
        {"_Fill/_LensFlare/", {"_Anamorphic", "_Starlight", "_Sunburst"}},
        {"_Fill/_AudioVisualization/", {"_AudioLine", "_SpectrumBars", "_Waveform"}},
    };
    return c;
}

// Store names that did not exist in the former flat layout.
const std::unordered_set<std::string_view>& NewerStoreNames() {
    // Leaving these 21 out of the 83 store names gives the 62 of FormerStore. The views point at
    // string literals, so they stay valid.
    static const std::unordered_set<std::string_view> s = {
        "_LensBlur",  "_RandomShift", "_Prism",      "_SaberEdge",   "_GlitchBlock",   "_GlitchLine",    "_GlassBlur",
        "_ShapeBlur", "_SpotBlur",    "_BubbleBlur", "_TrailRipple", "_RandomRipples", "_SoftGlow",      "_StarGlow",
        "_SDF",       "_VHS",         "_Echo",       "_Grain",       "_PixelSorting",  "_PixelSorting2", "_PolyTrace"};
    return s;
}

const std::unordered_set<std::string>& Catalogue() {
    static const std::unordered_set<std::string> set = [] {
        auto all = EffectPaths::All();
        return std::unordered_set<std::string>(all.begin(), all.end());
    }();
    return set;
}

// Last component -> current path, for the 62 store effects of the former layout.
const std::unordered_map<std::string, std::string>& FormerStore() {
    static const std::unordered_map<std::string, std::string> m = [] {
        std::unordered_map<std::string, std::string> r;
        for (const auto& c : StoreCategories())
            for (const char* n : c.names)
                if (!NewerStoreNames().count(n)) r.emplace(n, std::string(c.prefix) + n);
        return r;
    }();
    return m;
}

// Last component -> current path, for the ten pattern and procedural fills (the lens-flare and
// audio fills have always had their own folders).
const std::unordered_map<std::string, std::string>& Fills() {
    static const std::unordered_map<std::string, std::string> m = [] {
        std::unordered_map<std::string, std::string> r;
        for (const auto& c : OtherCategories())
            if (std::string_view(c.prefix).rfind("_Fill/_Pattern/", 0) == 0 ||
                std::string_view(c.prefix).rfind("_Fill/_Procedural/", 0) == 0)
                for (const char* n : c.names) r.emplace(n, std::string(c.prefix) + n);
        return r;
    }();
    return m;
}

bool StartsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// Without a slash the whole path is the name; a path ending in a slash gives an empty one.
std::string LastComponent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool EffectPaths::IsCurrent(const std::string& path) { return Catalogue().count(path) != 0; }

std::vector<std::string> EffectPaths::All() {
    std::vector<std::string> all;
    for (const auto* list : {&StoreCategories(), &OtherCategories()})
        for (const auto& c : *list)
            for (const char* n : c.names) all.push_back(std::string(c.prefix) + n);
    return all;
}

std::string EffectPaths::Migrate(const std::string& path) {
    if (path.empty() || IsCurrent(path)) return path;
    for (const char* prefix : {"_Fill/_AudioVisualization/", "_Fill/_LensFlare/"}) {
        // _Fill/_LensFlare/_All/_Sunburst becomes _Fill/_LensFlare/_Sunburst. This test comes
        // before the plain prefix one, which matches such a path too and would return it
        // unchanged.
        const std::string all = std::string(prefix) + "_All/";
        if (StartsWith(path, all)) return std::string(prefix) + path.substr(all.size());
        // The browser's own names under these two categories are current already.
        if (StartsWith(path, prefix)) return path;
    }
    const std::string name = LastComponent(path);
    // Fills return from this block and do not reach the store lookup. Only the last component
    // counts: _Fill/_Smoke becomes _Fill/_Procedural/_Smoke, and an unknown name leaves the path
    // alone.
    if (StartsWith(path, "_Fill/")) {
        auto it = Fills().find(name);
        return it == Fills().end() ? path : it->second;
    }
    // Two former store effects were renamed when the store got its categories.
    if (name == "_Glitch3") return "_Effect/_AssetStore/_Displacement/_RandomShift";
    // The present _Prism2 path was already returned at the top as current, so only older paths get
    // here. The check has to precede the lookup, because FormerStore maps _Prism2 to the present
    // effect of that name.
    if (name == "_Prism2") return "_Effect/_AssetStore/_RGB/_Prism";
    auto it = FormerStore().find(name);
    if (it != FormerStore().end()) return it->second;
    // An unlisted effect from the _All folder, say _Effect/_AssetStore/_All/_Foo, is placed under
    // _Stylize. The result need not be in the catalogue, but it no longer contains the _All
    // folder, so a second run leaves it unchanged.
    if (path.find("_AssetStore/_All/") != std::string::npos) return "_Effect/_AssetStore/_Stylize/" + name;
    return path;
}

} // namespace Quorvel::Project
