/*
 * Builds and drives one row of the template player's slot list: the slot's name, its length and a
 * small thumbnail of the picked file. Activate binds the row to a TPAssetItemData record, and
 * SetPreviewTexture compares the wanted file and time with the key stored there to decide whether
 * the cached texture still fits. If there is none, the row turns pending and Update polls the
 * player's thumbnails until a picture arrives, then uploads it for ShowTexture. The texture lives
 * in the record, so it outlasts a rebinding of the row.
 */
#include "ui/mini/TPAssetItem.h"

#include "core/Util.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/gpu/Texture.h"
#include "mini/SlotThumbnails.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/media/NodeMediaImage.h"
#include "model/nodes/media/NodeMediaVideo.h"
#include "model/nodes/Node.h"
#include "ui/mini/UITP.h"
#include "ui/kit/ShellWidgets.h"

#include <algorithm>
#include <filesystem>

namespace Quorvel::UI {

using namespace Engine::UI;

TPAssetItem* TPAssetItem::Create(Engine::SceneObject* parent, UITP* tp, float y) {
    Engine::SceneObject* o = CreateUiObject("AssetItem", parent);
    ShellWidgets::PlaceTopLeft(o, 0.0f, y, 508.0f, Height);
    auto* item = o->AddComponent<TPAssetItem>();
    item->TP = tp;
    item->Frame = o->AddComponent<Image>();
    item->Frame->color = ShellColors::Bar();
    o->AddComponent<Button>()->onClick.AddListener([item] {
        if (item->TP) item->TP->SelectItem(item);
    });
    item->Label = ShellWidgets::Text(o, "Name", "", 16.0f);
    // Both texts end at 12 + 380 = 392, left of the picture box, which ShowTexture starts at 508 -
    // 8 - 96 = 404.
    ShellWidgets::PlaceTopLeft(item->Label->Owner(), 12.0f, 6.0f, 380.0f, 24.0f);
    item->Duration = ShellWidgets::Text(o, "Duration", "", 14.0f);
    ShellWidgets::PlaceTopLeft(item->Duration->Owner(), 12.0f, 34.0f, 380.0f, 22.0f);
    item->Preview = CreateUiObject("Preview", o)->AddComponent<RawImage>();
    item->Preview->raycastTarget = false;
    item->Preview->Owner()->SetActive(false);
    return item;
}

void TPAssetItem::Activate(std::shared_ptr<TPAssetItemData> data) {
    Data = std::move(data);
    if (!Data || !Data->_node) return;
    const auto& n = *Data->_node;
    Label->SetText(n.Name);
    // The slot's length only: a picked file is the project's copy under a made-up name, and the
    // picture beside it shows what was picked.
    Duration->SetText(Util::Duration2Str(n.GetTimeLineEnd() - n.GetTimeLineStart()));
    // Hidden first, because SetPreviewTexture returns early for a slot without a pick and would
    // leave the former slot's picture up.
    Preview->Owner()->SetActive(false);
    SetPreviewTexture(false);
    Canvas::MarkDirty();
}

// The out values count only when the returned key is not empty; on an early return path and
// seconds stay as the caller set them.
std::string TPAssetItem::WantedKey(std::string* path, float* seconds, bool* video) const {
    if (!Data || !Data->_node || Data->_pickedPath.empty()) return "";
    const Logic::Node& n = *Data->_node;
    *video = dynamic_cast<const Logic::NodeMediaVideo*>(&n) != nullptr;
    const auto* media = dynamic_cast<const Logic::NodeMedia*>(&n);
    if (!media || (!*video && !dynamic_cast<const Logic::NodeMediaImage*>(&n))) return "";
    *path = media->GetAssetPath();
    *seconds = *video && n.TimeLine ? MINI::SlotThumbnails::FrameTime(n.TimeLine->Start, n.TimeLine->End) : 0.0f;
    return MINI::SlotThumbnails::KeyOf(*path, *seconds, *video);
}

void TPAssetItem::SetPreviewTexture(bool reset) {
    std::string path;
    float seconds = 0.0f;
    bool video = false;
    const std::string key = WantedKey(&path, &seconds, &video);
    pending_ = false;
    if (key.empty()) return;
    // The key covers file, time and kind, so a moved video range drops the old texture just as a
    // new file does.
    if (reset || key != Data->_textureKey) {
        Data->_tempTexture.reset();
        Data->_textureKey = key;
    }
    if (Data->_tempTexture) ShowTexture();
    else pending_ = true; // Update takes it from the decoder's task
    // Tried at once, so a picture that is already decoded shows without waiting for the next
    // frame.
    Update();
}

// Only the widget's reference goes: the record keeps its texture and key, so
// SetPreviewTexture(false) can show it again without decoding.
void TPAssetItem::ClearPreview() {
    pending_ = false;
    Preview->texture.reset();
    Preview->Owner()->SetActive(false);
    Canvas::MarkDirty();
}

void TPAssetItem::Update() {
    if (!pending_ || !Data || !TP) return;
    std::string path;
    float seconds = 0.0f;
    bool video = false;
    // The slot's file or range changed after the request; the row stays pending until
    // SetPreviewTexture stores the new key.
    if (WantedKey(&path, &seconds, &video) != Data->_textureKey) return;
    auto picture = TP->Thumbnails().Get(path, seconds, video);
    if (!picture) return;
    // Cleared before the checks below, so an empty picture or a failed upload is not tried again
    // every frame.
    pending_ = false;
    if (picture->Empty()) return; // unreadable: the slot shows its texts only
    auto tex = Engine::Texture2D::Create(picture->Width, picture->Height, Engine::TextureFormat::RGBA8);
    if (!tex || !tex->LoadRawData(picture->RGBA.data(), picture->RGBA.size())) return;
    tex->Apply();
    Data->_tempTexture = std::move(tex);
    ShowTexture();
}

void TPAssetItem::ShowTexture() {
    const auto& tex = Data->_tempTexture;
    // Fitted into the box at the item's right end, keeping its shape.
    constexpr float boxW = 96.0f, boxH = 56.0f;
    // The smaller ratio wins: 1920x1080 gives min(0.05, 0.0519) = 0.05, so 96x54 placed at x 404,
    // y 5; an upright picture fills the height of 56 and is centred across the box.
    const float scale = std::min(boxW / static_cast<float>(tex->Width()), boxH / static_cast<float>(tex->Height()));
    const float w = static_cast<float>(tex->Width()) * scale, h = static_cast<float>(tex->Height()) * scale;
    ShellWidgets::PlaceTopLeft(Preview->Owner(), 508.0f - 8.0f - boxW + (boxW - w) * 0.5f, (Height - h) * 0.5f, w, h);
    Preview->texture = tex;
    Preview->color = glm::vec4(1.0f);
    Preview->uvRect = UiRect{0, 1, 1, -1}; // decoded pictures come top row first
    Preview->Owner()->SetActive(true);
    Canvas::MarkDirty();
}

void TPAssetItem::Select(bool flag) {
    Selected = flag;
    Frame->color = flag ? ShellColors::Accent() * glm::vec4(1, 1, 1, 0.7f) : ShellColors::Bar();
    Canvas::MarkDirty();
}

} // namespace Quorvel::UI
