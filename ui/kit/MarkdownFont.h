#pragma once
// The Chinese face of a markdown text: LoadFont builds a signed-distance font from the Chinese
// font that ships with the app ("Chinese/NotoSansSC.ttf" in the fonts folder), sets the text in it
// with every character of its markdown in the atlas and in the theme's text colour; ReleaseAsset
// frees the font and its atlases again. Sits beside the MarkdownText it serves.
#include "engine/textmesh/FontAsset.h"
#include "engine/ui/MarkdownText.h"

#include <memory>
#include <string>

namespace Quorvel::UI {

class MarkdownFont : public Engine::Behaviour {
public:
    static constexpr const char* FontFolder = "Chinese";
    static constexpr const char* FontFile = "NotoSansSC.ttf";

    // The loader beside `text`, made on first use.
    static MarkdownFont* Of(Engine::UI::MarkdownText* text);
    // Sampling size 71, padding 9, 1024 x 1024 atlases, more atlases as they fill.
    static Engine::FontAssetSettings AssetSettings();
    static std::string FontPath();

    // False when the font could not be loaded or built (the text keeps its face). Characters that
    // do not fit into the atlas leave a warning; the text is still set in the new face.
    bool LoadFont(const Engine::FontAssetSettings& settings = AssetSettings());
    // Nothing without an earlier LoadFont.
    void ReleaseAsset();
    const std::shared_ptr<Engine::FontAsset>& Asset() const { return asset_; }

private:
    Engine::UI::MarkdownText* text() const;
    std::shared_ptr<Engine::FontFace> face_;
    std::shared_ptr<Engine::FontAsset> asset_;
};

} // namespace Quorvel::UI
