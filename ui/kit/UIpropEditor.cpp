#include "ui/kit/UIpropEditor.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPool.h"
#include "model/params/NData.h"

namespace Quorvel::UI {

float UIpropEditor::GetHeight() {
    const float h = LayoutHeight();
    if (Owner()) Engine::UI::RectOf(Owner())->SetHeight(h);
    return h;
}

void UIpropEditor::Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) {
    data_ = std::move(data);
    propItem_ = prop;
}

UIpropEditor* UIpropEditor::Create(UIPropItem* prop, const std::shared_ptr<Data::NData>& data,
                                   Engine::SceneObject* parent) {
    if (!data) return nullptr;
    const std::string path = data->GetEditor();
    if (path.empty()) return nullptr;
    Engine::SceneObject* o = Engine::UI::UiPool::Get(path, parent);
    UIpropEditor* editor = o ? o->GetComponent<UIpropEditor>() : nullptr;
    if (!editor) {
        if (o) Engine::UI::UiPool::Destroy(o);
        return nullptr;
    }
    editor->Activate(prop, data);
    return editor;
}

} // namespace Quorvel::UI
