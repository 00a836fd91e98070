#include "ui/mini/TPAssetItem.h"

#include "core/Util.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "model/nodes/Node.h"
#include "ui/mini/UITP.h"
#include "ui/kit/ShellWidgets.h"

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
    ShellWidgets::PlaceTopLeft(item->Label->Owner(), 12.0f, 6.0f, 480.0f, 24.0f);
    item->Duration = ShellWidgets::Text(o, "Duration", "", 14.0f);
    ShellWidgets::PlaceTopLeft(item->Duration->Owner(), 12.0f, 34.0f, 480.0f, 22.0f);
    return item;
}

void TPAssetItem::Activate(std::shared_ptr<TPAssetItemData> data) {
    Data = std::move(data);
    if (!Data || !Data->_node) return;
    const auto& n = *Data->_node;
    Label->SetText(n.Name);
    std::string shown = Util::Duration2Str(n.GetTimeLineEnd() - n.GetTimeLineStart());
    if (!Data->_pickedPath.empty()) shown += "  " + std::filesystem::path(Data->_pickedPath).filename().string();
    Duration->SetText(shown);
    Canvas::MarkDirty();
}

void TPAssetItem::Select(bool flag) {
    Selected = flag;
    Frame->color = flag ? ShellColors::Accent() * glm::vec4(1, 1, 1, 0.7f) : ShellColors::Bar();
    Canvas::MarkDirty();
}

} // namespace Quorvel::UI
