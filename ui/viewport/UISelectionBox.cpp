#include "ui/viewport/UISelectionBox.h"

#include "core/Config.h"
#include "engine/app/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLineRenderer.h"
#include "ui/kit/UILineContainer.h"

#include <cmath>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;

UISelectionBox* UISelectionBox::Create(SceneObject* canvas) {
    SceneObject* root = CreateUiObject("SelectionBox", canvas);
    RectOf(root)->StretchToParent();
    auto* box = root->AddComponent<UISelectionBox>();
    box->container_ = root->AddComponent<UILineContainer>();
    box->ResetLine();
    return box;
}

void UISelectionBox::ResetLine() {
    if (selectionLine_) SceneObject::DestroyImmediate(selectionLine_->Owner());
    SceneObject* o = CreateUiObject("selection_line", Owner());
    RectOf(o)->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
    RectOf(o)->SetPivot(glm::vec2(0.0f));
    selectionLine_ = o->AddComponent<UiLineRenderer>();
    selectionLine_->width = Config::Instance().LINE_WIDTH();
    selectionLine_->textureMode = UiLineRenderer::TextureMode::Dashed;
    selectionLine_->textureScale = TextureScale;
    selectionLine_->SetPositions(std::vector<glm::vec2>(PointCount, glm::vec2(0.0f)));
    container_->LayoutLines();
    o->SetActive(false);
}

void UISelectionBox::Draw(glm::vec2 start, glm::vec2 end, glm::vec4 color) {
    if (!selectionLine_) return;
    RectOf(Owner())->SetAsLastSibling(); // over the regions
    selectionLine_->Owner()->SetActive(true);
    container_->LayoutLines();
    // Line points are canvas units from the screen origin.
    const float s = CanvasScaleOf(Owner());
    const glm::vec2 a = start / s, b = end / s;
    selectionLine_->SetPositions({a, {b.x, a.y}, b, {a.x, b.y}, a});
    selectionLine_->color = color;
    Canvas::MarkDirty();
}

void UISelectionBox::Hide() {
    if (selectionLine_ && selectionLine_->Owner()->ActiveSelf()) {
        selectionLine_->Owner()->SetActive(false);
        Canvas::MarkDirty();
    }
}

bool UISelectionBox::Shown() const { return selectionLine_ && selectionLine_->Owner()->ActiveInHierarchy(); }

float UISelectionBox::DashOffset(float t) { return std::fmod(-2.0f * t, 1.0f); }

void UISelectionBox::Update() {
    if (!Shown()) return;
    selectionLine_->textureOffset = DashOffset(Engine::Time::UnscaledTime());
    Canvas::MarkDirty();
}

} // namespace Quorvel::UI
