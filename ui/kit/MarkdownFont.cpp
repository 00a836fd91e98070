/*
 * Gives a Markdown text its own font: LoadFont loads the face, builds a glyph atlas from it and
 * sets the text in it, and ReleaseAsset undoes this. The component holds both face and asset, and
 * finds the text on its own object at each call.
 */
#include "ui/kit/MarkdownFont.h"

#include "core/Env.h"
#include "engine/log/Log.h"
#include "engine/ui/Canvas.h"
#include "ui/kit/UIStyle.h"

#include <filesystem>

namespace Quorvel::UI {

MarkdownFont* MarkdownFont::Of(Engine::UI::MarkdownText* text) {
    if (!text) return nullptr;
    // Reuses the loader already on the object, so a text has one owner for its font.
    if (auto* loader = text->Owner()->GetComponent<MarkdownFont>()) return loader;
    return text->Owner()->AddComponent<MarkdownFont>();
}

Engine::FontAssetSettings MarkdownFont::AssetSettings() {
    Engine::FontAssetSettings s;
    s.samplingPointSize = 71;
    s.padding = 9;
    s.atlasWidth = s.atlasHeight = 1024;
    s.multiAtlas = true;
    return s;
}

std::string MarkdownFont::FontPath() {
    return (std::filesystem::path(Env::FontDir()) / FontFolder / FontFile).string();
}

Engine::UI::MarkdownText* MarkdownFont::text() const { return Owner()->GetComponent<Engine::UI::MarkdownText>(); }

bool MarkdownFont::LoadFont(const Engine::FontAssetSettings& settings) {
    // A second load replaces the first: the earlier face goes, and the earlier asset with it once
    // nothing is set in it any more.
    face_.reset();
    asset_.reset();
    Engine::UI::MarkdownText* md = text();
    face_ = Engine::FontFace::Load(FontPath());
    if (!face_) {
        Engine::Log::Error("can't load the font " + FontPath());
        return false;
    }
    asset_ = Engine::FontAsset::Create(face_, settings);
    if (!asset_) {
        // Face and asset are kept or dropped together, so a failed load leaves neither.
        face_.reset();
        Engine::Log::Error("加载相同font时会出现？");
        return false;
    }
    // Without a text component the font still counts as loaded.
    if (!md) return true;
    // Missing characters only cause a warning; the font is applied anyway.
    if (!asset_->TryAddCharacters(md->Markdown()))
        Engine::Log::Warning("can't add characters, maybe texture altlas size is not enough?");
    md->font = asset_;
    md->textColor = UIStyle::Instance().Front(0);
    // Sets the same text again so that it is rebuilt with the new font and colour.
    md->SetMarkdown(md->Markdown());
    Engine::UI::Canvas::MarkDirty();
    return true;
}

void MarkdownFont::ReleaseAsset() {
    if (!asset_ && !face_) return;
    // A font that someone else has since given the text is left in place.
    if (Engine::UI::MarkdownText* md = text(); md && md->font == asset_) {
        md->font.reset();
        md->SetMarkdown(md->Markdown()); // back in the UI faces
    }
    if (asset_) asset_->Destroy();
    asset_.reset();
    face_.reset();
    Engine::UI::Canvas::MarkDirty();
}

} // namespace Quorvel::UI
