/*
 * Explains why storage access is needed, in a panel at the top of the current screen, before the
 * caller's step opens a picker. Instance builds the single panel on first use, and Activate moves
 * it to whichever screen shows now. The caller's step is queued a few frames behind the panel.
 * Update then waits out that delay and hides the panel once no file chooser is open beside it.
 */
#include "ui/home/UIPermissionPurpose.h"

#include "core/Dispatcher.h"
#include "core/Extension.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/home/UICanvasHome.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/kit/files/UIFileChooser.h"

namespace Quorvel::UI {

namespace {
UIPermissionPurpose* g_instance = nullptr;
constexpr int kCallbackFrames = 4;

// The screen a picker opens on now: the editor while it shows, else the home screen.
Engine::SceneObject* PickerScreen() {
    if (UICanvasApp* app = UICanvasApp::Instance(); app && app->IsShown()) return app->Owner();
    if (UICanvasHome* home = UICanvasHome::Instance(); home && home->IsShown()) return home->Frame;
    return nullptr;
}
} // namespace

UIPermissionPurpose* UIPermissionPurpose::Existing() { return g_instance; }

UIPermissionPurpose* UIPermissionPurpose::Instance() {
    if (g_instance) return g_instance;
    Engine::SceneObject* screen = PickerScreen();
    // Null when neither the editor nor the home screen shows, so callers must test the result.
    return screen ? Create(screen) : nullptr;
}

UIPermissionPurpose* UIPermissionPurpose::Create(Engine::SceneObject* parent) {
    Engine::SceneObject* root = Engine::UI::CreateUiObject("PermissionPurpose", parent);
    ShellWidgets::PlaceTop(root, 0, 110);
    ShellWidgets::Panel(root, "Bkg", ShellColors::Pane(), true);
    Engine::UI::Label* title = ShellWidgets::Text(root, "Title", "_permission_purpose_title", 22);
    title->bold = true;
    ShellWidgets::PlaceTop(title->Owner(), 12, 32);
    Engine::UI::RectOf(title->Owner())->SetSizeDelta({-40, 32});
    Engine::UI::Label* text = ShellWidgets::Text(root, "Text", "_permission_purpose_storage", 17);
    text->wrap = true;
    ShellWidgets::PlaceTop(text->Owner(), 50, 50);
    Engine::UI::RectOf(text->Owner())->SetSizeDelta({-40, 50});
    auto* panel = root->AddComponent<UIPermissionPurpose>();
    // The whole panel is the button. Tapping it hides the panel early but does not cancel a step
    // already queued.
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
    // On top of the screen the picker will open on; the picker then opens above the panel.
    if (Engine::SceneObject* screen = PickerScreen(); screen && Owner()->Parent() != screen)
        Engine::UI::RectOf(Owner())->SetParent(Engine::UI::RectOf(screen), false);
    ShellWidgets::LocaliseTree(Owner()); // made before the texts were read when the home screen was
    Owner()->SetActive(true);
    Engine::UI::RectOf(Owner())->SetAsLastSibling();
    Engine::UI::Canvas::MarkDirty();
    // One frame more than the step's delay, so the picker has a chance to open before Update looks
    // for it: with 4 the count starts at 5, five updates bring it to 0, and the sixth searches. It
    // is set before the test of cb, so a panel shown without a step goes away too.
    waitFrames_ = kCallbackFrames + 1;
    if (!cb) return;
    if (Dispatcher* d = Dispatcher::Main()) d->Enqueue(std::move(cb), kCallbackFrames);
    else cb();
}

void UIPermissionPurpose::Deactivate() {
    // Minus one means idle and stops Update at its first test; zero would start the search for a
    // picker.
    waitFrames_ = -1;
    Owner()->SetActive(false);
    Engine::UI::Canvas::MarkDirty();
}

void UIPermissionPurpose::Update() {
    // Once the caller's step has run, the panel stays only while a picker is open for it.
    if (waitFrames_ < 0) return;
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    // The search covers the panel's own parent, which is why Activate moves the panel to the
    // picker's screen. A chooser that is built but hidden does not count as open.
    Engine::SceneObject* screen = Owner()->Parent();
    bool picking = false;
    if (screen)
        for (UIFileChooser* chooser : screen->GetComponentsInChildren<UIFileChooser>())
            picking = picking || chooser->Owner()->ActiveInHierarchy();
    if (!picking) Deactivate();
}

} // namespace Quorvel::UI
