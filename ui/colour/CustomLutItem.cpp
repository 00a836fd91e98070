/*
 * Builds a browser tile, fills it from one table entry and paints its preview by blitting the
 * layer's picture through that table. Build lays out the child widgets and stores them in the
 * component; Activate must follow before the tile can act, since it sets the owner that both the
 * preview and the tap go through. The preview holds two GPU resources, the table texture and the
 * render target, which Release drops before a new rendering and when the tile is destroyed. Being
 * selected has no field of its own: it is the active state of the frame.
 */
#include "ui/colour/CustomLutItem.h"

#include "core/Extension.h"
#include "engine/gpu/CommandBuffer.h"
#include "engine/gpu/GfxContext.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "media/QVAssetImage.h"
#include "media/QVAssetVideo.h"
#include "model/nodes/Node.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "props/colour/DataCustomLut.h"
#include "props/colour/LutTexture.h"
#include "render/RenderManager.h"
#include "ui/colour/CustomLutEditor2.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/UIStyle.h"
#include "ui/kit/PressDrag.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace ShellWidgets;
using Engine::UI::RectOf;

namespace {
constexpr float kLabel = 30;

// What a layer without a picture of its own previews through a table: a hue sweep over a
// brightness ramp, so every table still shows its look.
std::shared_ptr<Engine::Texture2D> SamplePicture() {
    // Built once, on the first call, and then shared, so a change to it would show in every
    // preview made from it afterwards.
    static std::shared_ptr<Engine::Texture2D> sample = [] {
        constexpr int n = 32;
        auto t = Engine::Texture2D::Create(n, n, Engine::TextureFormat::RGBA8);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // h runs over the six sectors of the hue circle, from 0 to just under 6. v is
                // taken at the pixel's middle, so the lowest row (0.5 / 32) is dark but not black.
                const float h = static_cast<float>(x) / n * 6.0f, v = (y + 0.5f) / n;
                const float r = std::clamp(std::abs(h - 3.0f) - 1.0f, 0.0f, 1.0f);
                const float g = std::clamp(2.0f - std::abs(h - 2.0f), 0.0f, 1.0f);
                const float b = std::clamp(2.0f - std::abs(h - 4.0f), 0.0f, 1.0f);
                const float s = 0.6f;
                // The fixed share of 0.4 keeps the hues short of full saturation: at x = 0 (r = 1,
                // g = b = 0) and y = 31 (v = 0.984) the pixel is 251, 100, 100.
                const std::uint8_t px[4] = {static_cast<std::uint8_t>(255 * v * (1 - s + s * r)),
                                            static_cast<std::uint8_t>(255 * v * (1 - s + s * g)),
                                            static_cast<std::uint8_t>(255 * v * (1 - s + s * b)), 255};
                t->SetPixel32(x, y, px);
            }
        t->Apply();
        return t;
    }();
    return sample;
}

// The picture a tile grades: the layer's decoded frame or image, else its thumbnail.
std::shared_ptr<Engine::Texture> LayerPicture(Logic::NodeBase* node) {
    // Stays null for a null node, which then gets the sample. The chain stops at the first match,
    // so a video or image whose asset has no texture gets the sample too, not its UIRT.
    std::shared_ptr<Engine::Texture> picture;
    if (auto* video = dynamic_cast<Logic::NodeMediaVideo*>(node); video && video->AssetVideo)
        picture = video->AssetVideo->GetTexture();
    else if (auto* image = dynamic_cast<Logic::NodeMediaImage*>(node); image && image->AssetImage)
        picture = image->AssetImage->GetTexture();
    else if (auto* layer = dynamic_cast<Logic::Node*>(node)) picture = layer->UIRT;
    return picture ? picture : SamplePicture();
}
} // namespace

void CustomLutItem::Awake() {
    ComposePressDrag(this);
    Widget::Awake();
}

void CustomLutItem::Build(Engine::SceneObject& root) {
    // 136 wide and 166 high: the 128 preview with a margin of 4 all round, then 30 for the name.
    Place(&root, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {kPreview + 8.0f, kPreview + 8.0f + kLabel});
    auto* item = root.AddComponent<CustomLutItem>();
    // Transparent, but it takes the pointer over the whole tile, so the frame and the preview need
    // not.
    Img(&root, "Hit", glm::vec4(0.0f), true);
    RectOf(root.FindChild("Hit"))->StretchToParent();
    item->Frame = Img(&root, "Frame", UIStyle::Instance().Front(1), false);
    Place(item->Frame->Owner(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {kPreview + 8.0f, kPreview + 8.0f});
    Engine::SceneObject* preview = Child(&root, "Preview");
    Place(preview, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -4}, {kPreview, kPreview});
    item->Preview = preview->AddComponent<Engine::UI::RawImage>();
    item->Preview->raycastTarget = false;
    item->Add = Icon(&root, "Add", "SVG/add", 48);
    Place(item->Add->Owner(), {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -4 - kPreview / 2.0f}, {48, 48});
    item->CubeText = Caption(&root, "CubeText", kSmall, Engine::UI::HAlign::Center);
    Place(item->CubeText->Owner(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, kLabel});
}

void CustomLutItem::Activate(CustomLutEditor2* owner, Colour::CustomLutBrowser::Tile tile) {
    owner_ = owner;
    Tile = std::move(tile);
    CubeText->SetText(Tile.CubeName.empty() ? std::string() : Extension::LocString(Tile.CubeName));
    // Hidden until the entry proves to be a table. The frame goes off as well, so a tile given a
    // new entry starts unselected.
    Preview->Owner()->SetActive(false);
    Add->Owner()->SetActive(Tile.Type == EType::Add);
    Frame->Owner()->SetActive(false);
    if (Tile.Type == EType::Lut) {
        Preview->Owner()->SetActive(true);
        RenderToPreview();
    }
}

void CustomLutItem::Release() {
    cubeTex_.reset();
    if (previewRT_) Renderer::RenderManager::DestroyRT(previewRT_);
    // The image shares the render target, so it has to let go of it too. Preview is null on a tile
    // that was never built.
    if (Preview) Preview->texture.reset();
}

void CustomLutItem::RenderToPreview() {
    // The old picture goes first, so that an early return below leaves the preview empty instead
    // of showing another table's look.
    Release();
    auto* lut = owner_ ? owner_->Lut() : nullptr;
    if (!lut || !Engine::GfxContext::Current() || !Colour::IsValidTable(Tile.ColorTable, Tile.CubeSize)) return;
    auto material = lut->GetMaterial();
    if (!material) return;
    cubeTex_ = Colour::MakeLutTexture(Tile.ColorTable, Tile.CubeSize, true);
    previewRT_ = Renderer::RenderManager::CreateRT(kPreview, kPreview);
    if (!cubeTex_ || !previewRT_) return;
    const std::shared_ptr<Engine::Texture> picture = LayerPicture(lut->Node);
    Engine::CommandBuffer& cmd = *Renderer::RenderManager::SharedCommandBuffer;
    // The same picture is the blit's source and "_SourceTex", whichever the material reads.
    cmd.SetGlobalInt("_lut_space", 1);
    // These are globals on a shared command buffer: they are set anew for each tile, and before
    // the blit that is to use them.
    cmd.SetGlobalFloat("_PostExposure", 1.0f);
    cmd.SetGlobalFloat("_blend", 1.0f);
    cmd.SetGlobalInt("_use_inner_mask", 0);
    cmd.SetGlobalTexture("_Lut3D", cubeTex_);
    cmd.SetGlobalTexture("_SourceTex", picture);
    const float size = static_cast<float>(Tile.CubeSize);
    // For a table of 33 this gives 1/33 and 32, enough to aim a colour c at texel centres: (c * 32
    // + 0.5) / 33 takes 0 to the middle of the first texel and 1 to the middle of the last.
    cmd.SetGlobalVector("_Lut3D_Params", glm::vec4(1.0f / size, size - 1.0f, 0.0f, 0.0f));
    cmd.Blit(picture, previewRT_, material);
    Preview->texture = previewRT_;
}

void CustomLutItem::Select(bool flag) { Frame->Owner()->SetActive(flag); }

// The "add" tile never counts as selected, even with its frame on.
bool CustomLutItem::IsSelected() const { return Frame->Owner()->ActiveSelf() && Tile.Type == EType::Lut; }

void CustomLutItem::OnSelect() {
    if (!owner_) return;
    // The frame is not switched on here; only Select does that.
    if (Tile.Type == EType::Add) owner_->Import();
    else owner_->Select(this);
}

void CustomLutItem::OnPointerClick(Engine::UI::PointerEventData& e) {
    // A release that ends a drag is not a choice.
    if (!e.dragging) OnSelect();
}

} // namespace Quorvel::UI
