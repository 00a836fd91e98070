/*
 * Shows one font row by loading the node's font file and drawing a sample with a font asset built
 * for this row alone. Activate first resets the parts, then either stops at the import button or
 * goes on to resolve the file, build the asset and fill the label. The asset is shared between the
 * row and its label, and both let go of it before another font is loaded and when the row is
 * released or destroyed.
 */
#include "ui/explorer/items/UIExplorerItemFont.h"

#include "core/Env.h"
#include "core/Extension.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/textmesh/FontAsset.h"
#include "engine/textmesh/FontFace.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiPool.h"

#include <algorithm>
#include <filesystem>

namespace Quorvel::UI {

namespace fs = std::filesystem;

std::string UIExplorerItemFont::FontFileOf(const ExplorerData& node) {
    // Without the "FontName" parameter the node's name is already the file. With it, node "Sample"
    // under parent "_Latin" becomes "Latin/Sample", which then gets the fonts folder and ".ttf"
    // unless it already counts as a font file name.
    if (!node.GetExtraParam("FontName")) return node.Name;
    // The check for an empty name is needed because substr(1) throws on an empty string.
    const std::string parent = node.Parent && !node.Parent->Name.empty() ? node.Parent->Name.substr(1) : "";
    std::string file = parent + "/" + node.Name;
    if (!Engine::FontFace::IsFontFileName(file)) file = (fs::path(Env::FontDir()) / (file + ".ttf")).string();
    return file;
}

void UIExplorerItemFont::Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp, UIExplorer::Handler handler) {
    UIExplorerItem::Activate(owner, std::move(exp), std::move(handler));
    // A reused row may still show the parts of its last node, so all are hidden until the kind of
    // this one is known.
    if (LoadingMark) LoadingMark->SetActive(true);
    if (Text) Text->Owner()->SetActive(false);
    if (ImportFont) ImportFont->Owner()->SetActive(false);
    if (DeleteFont) DeleteFont->Owner()->SetActive(false);
    customFont_ = false;
    if (!exp_) return;
    if (exp_->Name == "_import_font") {
        if (ImportFont) {
            ImportFont->Owner()->SetActive(true);
            if (Engine::SceneObject* label = ImportFont->Owner()->FindChild("Label"))
                if (auto* text = label->GetComponent<Engine::UI::Label>())
                    text->SetText(Extension::LocString("_import_font"));
        }
        if (LoadingMark) LoadingMark->SetActive(false);
        return;
    }
    const auto shipped = exp_->GetExtraParam("FontName");
    const std::string file = FontFileOf(*exp_);
    const std::string sample = shipped ? *shipped : fs::path(file).filename().string();
    if (!shipped) {
        customFont_ = true;
        if (DeleteFont) DeleteFont->Owner()->SetActive(true);
    }
    if (Text) Text->Owner()->SetActive(true);
    ReleaseAsset();
    // The font's own sample, in an atlas of its own that grows as characters are added.
    Engine::FontAssetSettings settings;
    settings.samplingPointSize = 50;
    settings.padding = 5;
    settings.atlasWidth = settings.atlasHeight = 256;
    settings.multiAtlas = true;
    auto face = Engine::FontFace::Load(file);
    fontAsset_ = face ? Engine::FontAsset::Create(face, settings) : nullptr;
    if (!fontAsset_) {
        Engine::Log::Warning("maybe texture altlas size is not enough?");
        if (Text) Text->SetText("");
    } else {
        // Characters that could not be added are only logged; the label still gets the sample.
        if (!fontAsset_->TryAddCharacters(sample)) Engine::Log::Warning("maybe texture altlas size is not enough?");
        if (Text) {
            Text->customFont = fontAsset_;
            Text->SetText(sample);
        }
    }
    if (LoadingMark) LoadingMark->SetActive(false);
}

void UIExplorerItemFont::ReleaseAsset() {
    if (Text) Text->customFont.reset();
    fontAsset_.reset();
}

void UIExplorerItemFont::OnDeleteFont() {
    if (!exp_) return;
    std::error_code ec;
    if (!fs::remove(FontFileOf(*exp_), ec) || ec) return; // the row stays when the file does
    // Done only after the file is gone, so a row whose deletion failed keeps drawing its sample.
    ReleaseAsset();
    // The node leaves the tree as well, so a page listed from the same parent later does not offer
    // the deleted font again.
    auto node = exp_;
    if (ExplorerData* parent = node->Parent) {
        auto& subs = parent->Subs;
        subs.erase(std::remove(subs.begin(), subs.end(), node), subs.end());
    }
    // Comes last, as no member may be touched once the row's object has been handed back.
    Engine::UI::UiPool::Destroy(Owner());
}

void UIExplorerItemFont::OnRelease() { ReleaseAsset(); }
void UIExplorerItemFont::OnDestroy() { ReleaseAsset(); }

} // namespace Quorvel::UI
