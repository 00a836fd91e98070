/*
 * Builds the overlay canvas and owns its widgets and keyboard shortcuts. Instance returns the
 * overlay held in s_overlay or calls Create, which sets up the canvas and scaler before adding the
 * component. Awake then registers the overlay, instantiates the widgets from templates and routes
 * Escape and Enter to the modal stack. OnDestroy undoes the registration and the shortcuts.
 */
#include "ui/kit/UIOverlay.h"

#include "core/Extension.h"
#include "core/PlayerConfig.h"
#include "engine/input/Input.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/ModalStack.h"
#include "ui/kit/UICursor.h"
#include "ui/kit/SafeInsets.h"
#include "ui/kit/UIDlg.h"
#include "ui/kit/UIInfo.h"
#include "ui/kit/UILoading.h"
#include "ui/kit/UIOverlayMenu.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {
namespace {
// A handle, so Existing and Instance see null once the overlay is destroyed, and Instance can make
// a new one.
Engine::Handle<UIOverlay> s_overlay;

// Returns null when the template cannot be instantiated or its root has no T, so the widget
// pointers of the overlay may be null.
template <typename T>
T* Hidden(const std::string& path, Engine::SceneObject* parent) {
    Engine::SceneObject* o = Engine::Templates::Instantiate(path, parent);
    if (!o) return nullptr;
    o->SetActive(false);
    return o->GetComponent<T>();
}

// A small dark box at the top right with "_auto_saving" in it, hidden.
Engine::SceneObject* MakeAutoSavingMark(Engine::SceneObject* parent) {
    Engine::SceneObject* mark = Engine::UI::CreateUiObject("AutoSaving", parent);
    Engine::UI::RectTransform* r = Engine::UI::RectOf(mark);
    r->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    r->SetPivot({1.0f, 1.0f});
    // With anchor and pivot both at the top right corner, the box spans 12 to 162 units from the
    // right edge and 12 to 42 units below the top.
    r->SetAnchoredPosition({-12.0f, -12.0f});
    r->SetSizeDelta({150.0f, 30.0f});
    auto* bkg = mark->AddComponent<Engine::UI::Image>();
    bkg->color = UIStyle::Instance().DarkColor() * glm::vec4(1, 1, 1, 0.9f);
    // The box must not take clicks meant for what lies under it.
    bkg->raycastTarget = false;
    Engine::SceneObject* text = Engine::UI::CreateUiObject("Text", mark);
    Engine::UI::RectOf(text)->StretchToParent();
    auto* label = text->AddComponent<Engine::UI::Label>();
    label->SetText(Extension::LocString("_auto_saving"));
    label->fontSize = 13.0f;
    label->alignment = Engine::UI::HAlign::Center;
    label->color = UIStyle::Instance().Front(0);
    mark->SetActive(false);
    return mark;
}

} // namespace

UIOverlay* UIOverlay::Existing() { return s_overlay.Get(); }

UIOverlay* UIOverlay::Instance() {
    if (UIOverlay* o = s_overlay.Get()) return o;
    return Create();
}

// Does not look for an existing overlay; a second call makes another one, and Awake points
// s_overlay at it.
UIOverlay* UIOverlay::Create() {
    Engine::SceneObject* root = Engine::UI::CreateUiObject("UIOverlay", nullptr);
    auto* canvas = root->AddComponent<Engine::UI::Canvas>();
    canvas->sortingOrder = SortingOrder;
    auto* scaler = root->AddComponent<Engine::UI::CanvasScaler>();
    const float s = PlayerConfig::UIScale();
    // A positive user scale is applied as a fixed factor; zero or less lets the canvas scale with
    // the screen size.
    if (s > 0.0f) {
        scaler->scaleFactor = s;
    } else {
        scaler->uiScaleMode = Engine::UI::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {850.0f, 600.0f};
    }
    auto* overlay = root->AddComponent<UIOverlay>();
    overlay->Scaler = scaler;
    return overlay;
}

void UIOverlay::Awake() {
    // Set before the widgets are made, so an Instance() call during their creation finds this
    // overlay instead of creating another.
    s_overlay = Engine::Handle<UIOverlay>(this);
    Engine::SceneObject* root = Owner();
    Loading = Hidden<UILoading>("Prefab/UI/Overlay/Loading", root);
    OverlayMenu = Hidden<UIOverlayMenu>("Prefab/UI/Overlay/OverlayMenu", root);
    Dlg = Hidden<UIDlg>("Prefab/UI/Overlay/Dlg", root);
    if (Dlg) SafeInsets::Keep(Dlg->Rect(), SafeInsets::kTop | SafeInsets::kBottom);
    Info = Hidden<UIInfo>("Prefab/UI/Overlay/Info", root);
    AutoSaving = MakeAutoSavingMark(root);
    // Unlike the widgets above, the cursor object is not deactivated here.
    if (Engine::SceneObject* c = Engine::Templates::Instantiate("Prefab/UI/Overlay/Cursor", root))
        Cursor = c->GetComponent<UICursor>();
    events_ = Engine::Handle<Engine::UI::EventSystem>(Engine::UI::EventSystem::Current());
    escape_ = events_.Get()->AddShortcut(Engine::Key::Escape, false, false, [] { ModalStack::CloseTop(); });
    // Enter answers the dialog on top with its main button, as a click on it would.
    enter_ = events_.Get()->AddShortcut(Engine::Key::Return, false, false, [] { ModalStack::ConfirmTop(); });
}

void UIOverlay::OnDestroy() {
    // An older overlay being destroyed must not clear the handle of a newer one.
    if (s_overlay.Get() == this) s_overlay = nullptr;
    // The event system may be destroyed before the overlay, hence the handle and the check.
    if (Engine::UI::EventSystem* events = events_.Get()) {
        if (escape_) events->RemoveShortcut(escape_);
        if (enter_) events->RemoveShortcut(enter_);
    }
    ModalStack::Clear();
}

} // namespace Quorvel::UI
