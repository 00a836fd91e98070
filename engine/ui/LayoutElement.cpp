#include "engine/ui/LayoutElement.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <functional>

namespace Engine::UI {
namespace {

bool usable(Component* c) {
    auto* b = dynamic_cast<Behaviour*>(c);
    return !c->IsDestroyed() && (!b || b->Enabled());
}

// The value of the highest-priority element that sets it (>= 0); ties take the largest.
float property(RectTransform* rect, const std::function<float(const ILayoutElement&)>& get, float fallback) {
    if (!rect) return fallback;
    float best = fallback;
    int bestPriority = -1000000;
    for (Component* c : rect->Owner()->Components()) {
        auto* e = dynamic_cast<ILayoutElement*>(c);
        if (!e || !usable(c)) continue;
        const float v = get(*e);
        if (!(v >= 0)) continue;
        const int pr = e->LayoutPriority();
        if (pr > bestPriority) {
            best = v;
            bestPriority = pr;
        } else if (pr == bestPriority && v > best) {
            best = v;
        }
    }
    return best;
}

unsigned& laidOutVersion() {
    static unsigned v = 0;
    return v;
}

template <typename T, typename F>
void forEachComponent(SceneObject* o, F&& f) {
    for (Component* c : o->Components())
        if (T* t = dynamic_cast<T*>(c); t && usable(c)) f(*t, c);
}

void calcInputs(SceneObject* o, int axis) {
    if (!o->ActiveSelf()) return;
    for (SceneObject* child : o->Children()) calcInputs(child, axis);
    forEachComponent<ILayoutElement>(o, [axis](ILayoutElement& e, Component*) {
        if (axis == 0) e.CalculateLayoutInputHorizontal();
        else e.CalculateLayoutInputVertical();
    });
}

void setLayout(SceneObject* o, int axis) {
    if (!o->ActiveSelf()) return;
    // Self-sizing controllers (fitters) before the groups that place the children.
    auto run = [&](bool fitters) {
        forEachComponent<ILayoutController>(o, [&](ILayoutController& c, Component* comp) {
            if ((dynamic_cast<LayoutGroup*>(comp) == nullptr) != fitters) return;
            if (axis == 0) c.SetLayoutHorizontal();
            else c.SetLayoutVertical();
        });
    };
    run(true);
    run(false);
    for (SceneObject* child : o->Children()) setLayout(child, axis);
}

} // namespace

float LayoutUtility::GetMinSize(RectTransform* rect, RectAxis axis) {
    return axis == RectAxis::Horizontal ? property(rect, [](const ILayoutElement& e) { return e.MinWidth(); }, 0)
                                        : property(rect, [](const ILayoutElement& e) { return e.MinHeight(); }, 0);
}

float LayoutUtility::GetPreferredSize(RectTransform* rect, RectAxis axis) {
    const float pref = axis == RectAxis::Horizontal
                           ? property(rect, [](const ILayoutElement& e) { return e.PreferredWidth(); }, 0)
                           : property(rect, [](const ILayoutElement& e) { return e.PreferredHeight(); }, 0);
    return std::max(GetMinSize(rect, axis), pref);
}

float LayoutUtility::GetFlexibleSize(RectTransform* rect, RectAxis axis) {
    return axis == RectAxis::Horizontal ? property(rect, [](const ILayoutElement& e) { return e.FlexibleWidth(); }, 0)
                                        : property(rect, [](const ILayoutElement& e) { return e.FlexibleHeight(); }, 0);
}

bool LayoutUtility::IgnoresLayout(RectTransform* rect) {
    for (LayoutElement* e : rect->Owner()->GetComponents<LayoutElement>())
        if (e->ignoreLayout) return true;
    return false;
}

void LayoutRebuilder::Rebuild(RectTransform* root) {
    if (!root || !root->Owner()->ActiveInHierarchy()) return;
    SceneObject* o = root->Owner();
    calcInputs(o, 0);
    setLayout(o, 0);
    calcInputs(o, 1);
    setLayout(o, 1);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (!rect) return;
    // Up to the top-most rect that a layout group or fitter above drives, so sizes propagate.
    RectTransform* root = rect;
    for (SceneObject* p = rect->Owner()->Parent(); p; p = p->Parent()) {
        bool drives = false;
        forEachComponent<ILayoutController>(p, [&](ILayoutController&, Component*) { drives = true; });
        if (!drives || !p->GetComponent<RectTransform>()) break;
        root = p->GetComponent<RectTransform>();
    }
    Rebuild(root);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform*) { Canvas::MarkDirty(); }

void LayoutRebuilder::RebuildPending() {
    if (laidOutVersion() == Canvas::DirtyVersion()) return;
    for (Canvas* c : Canvas::DrawOrder())
        if (c->IsRootCanvas()) Rebuild(c->Rect());
    // Layout settles in one pass: what it changed needs no second one.
    laidOutVersion() = Canvas::DirtyVersion();
}

} // namespace Engine::UI
