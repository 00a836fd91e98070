#include "ui/home/UIPermissionPurpose.h"

#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/home/HomeWidgets.h"
#include "ui/kit/ShellWidgets.h"

namespace Quorvel::UI {

namespace {
UIPermissionPurpose* g_instance = nullptr;
}

UIPermissionPurpose* UIPermissionPurpose::Instance() { return g_instance; }

UIPermissionPurpose* UIPermissionPurpose::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* root = Engine::UI::CreateUiObject("PermissionPurpose", parent);
    HomeWidgets::PlaceTop(root, 0, 110);
    ShellWidgets::Panel(root, "Bkg", ShellColors::Pane(), true);
    Engine::UI::Label* title = ShellWidgets::Text(root, "Title", "_permission_purpose_title", 22);
    title->bold = true;
    HomeWidgets::PlaceTop(title->Owner(), 12, 32);
    Engine::UI::RectOf(title->Owner())->SetSizeDelta({-40, 32});
    Engine::UI::Label* text = ShellWidgets::Text(root, "Text", "_permission_purpose_storage", 17);
    text->wrap = true;
    HomeWidgets::PlaceTop(text->Owner(), 50, 50);
    Engine::UI::RectOf(text->Owner())->SetSizeDelta({-40, 50});
    auto* panel = root->AddComponent<UIPermissionPurpose>();
    root->AddComponent<Engine::UI::Button>()->onClick.AddListener([panel] { panel->Deactivate(); });
    root->SetActive(false);
    g_instance = panel;
    return panel;
}

void UIPermissionPurpose::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
}

bool UIPermissionPurpose::IsShown() const { return Owner()->ActiveSelf(); }

void UIPermissionPurpose::Activate(int, std::function<void()> cb) {
    Owner()->SetActive(true);
    Engine::UI::RectOf(Owner())->SetAsLastSibling();
    Engine::UI::Canvas::MarkDirty();
    if (!cb) return;
    if (Dispatcher* d = Dispatcher::Main()) d->Enqueue(std::move(cb), 4);
    else cb();
}

void UIPermissionPurpose::Deactivate() {
    Owner()->SetActive(false);
    Engine::UI::Canvas::MarkDirty();
}

} // namespace Quorvel::UI
