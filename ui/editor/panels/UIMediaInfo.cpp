/*
 * Builds one hidden pop-up per parent and reuses it afterwards. Activate shows it, puts it in
 * front of its siblings, fills the text and sizes the box at once and again through the
 * dispatcher. Closing only hides the object, so the widgets and their callbacks stay ready for the
 * next showing.
 */
#include "ui/editor/panels/UIMediaInfo.h"

#include "core/Dispatcher.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/ShellWidgets.h"

#include <algorithm>

namespace Quorvel::UI {

using namespace Engine::UI;
using Engine::SceneObject;

UIMediaInfo* UIMediaInfo::Open(SceneObject* parent) {
    if (!parent) return nullptr;
    if (SceneObject* existing = parent->FindChild("MediaInfo")) return existing->GetComponent<UIMediaInfo>();
    SceneObject* root = CreateUiObject("MediaInfo", parent);
    RectOf(root)->StretchToParent();
    auto* m = root->AddComponent<UIMediaInfo>();
    // The dimmed blocker behind the box closes the pop-up.
    Image* shade = ShellWidgets::Panel(root, "Shade", glm::vec4(0.0f, 0.0f, 0.0f, 0.45f));
    shade->Owner()->AddComponent<Button>()->onClick.AddListener([m] { m->Deactivate(); });
    SceneObject* box = CreateUiObject("Bkg", root);
    m->Bkg = box->AddComponent<Image>();
    m->Bkg->color = ShellColors::Bar();
    // The box covers part of the shade, so it needs its own button for taps that land on it.
    m->Bkg->Owner()->AddComponent<Button>()->onClick.AddListener([m] { m->Deactivate(); });
    m->Text = ShellWidgets::Text(box, "Text", "", 18.0f);
    m->Text->wrap = true;
    RectOf(m->Text->Owner())->StretchToParent(glm::vec2(20.0f), glm::vec2(-20.0f));
    root->SetActive(false);
    return m;
}

std::string UIMediaInfo::Paragraphs(const std::string& info) {
    std::string out;
    // Each separator becomes two characters and so adds one; up to eight of them fit the reserved
    // size.
    out.reserve(info.size() + 8);
    for (char c : info) {
        if (c == '|') out += "\n\n";
        else out += c;
    }
    return out;
}

void UIMediaInfo::Activate(const std::string& info, float /*duration*/) {
    Owner()->SetActive(true);
    RectOf(Owner())->SetAsLastSibling();
    Text->SetText(Paragraphs(info));
    fitBox();
    // The text lays out in this frame; the box follows its measured size in the next.
    Engine::Handle<UIMediaInfo> self(this);
    // The handle lets the queued call find out that the pop-up was destroyed meanwhile. Without a
    // dispatcher the first fit stands.
    if (Dispatcher* d = Dispatcher::Main())
        d->Enqueue(
            [self] {
                if (UIMediaInfo* m = self.Get()) m->fitBox();
            },
            1);
}

void UIMediaInfo::fitBox() {
    // Keeps 80 units of the parent's width free: a width of 600 gives 520, while 1000 gives the
    // cap of 640. The floor of 40 below keeps the wrap width positive on a tiny or unsized parent.
    const float maxWidth = std::min(MaxTextWidth, RectOf(Owner())->Rect().width - 80.0f);
    const glm::vec2 text = Text->MeasureText(std::max(maxWidth, 40.0f));
    RectTransform* r = RectOf(Bkg->Owner());
    r->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    r->SetPivot(glm::vec2(0.5f));
    r->SetAnchoredPosition(glm::vec2(0.0f));
    // The 40 matches the label's inset of 20 on each side.
    r->SetSizeDelta(text + glm::vec2(40.0f));
    Canvas::MarkDirty();
}

void UIMediaInfo::Deactivate() { Owner()->SetActive(false); }

bool UIMediaInfo::IsShown() const { return Owner()->ActiveInHierarchy(); }

} // namespace Quorvel::UI
