#include "engine/ui/EventSystem.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <set>

namespace Engine::UI {
namespace {

// Graphics of one canvas layer, top-most first (reverse draw order), skipping nested layers.
void collectHits(SceneObject* o, glm::vec2 screen, bool isLayerRoot, std::vector<RaycastHit>& out) {
    if (!o->ActiveInHierarchy()) return;
    if (!isLayerRoot)
        if (auto* c = o->GetComponent<Canvas>(); c && c->overrideSorting && c->Enabled()) return;
    if (!CanvasGroup::RaycastsAllowed(o)) return;
    for (int i = o->ChildCount() - 1; i >= 0; --i) collectHits(o->GetChild(i), screen, false, out);
    auto graphics = o->GetComponents<Graphic>();
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        Graphic* g = *it;
        if (g->Enabled() && g->raycastTarget && g->Raycast(screen)) out.push_back({g, o});
    }
}

// The mouse's last hit: while neither the pointer nor the canvases moved (Canvas::DirtyVersion),
// the same object is under it, and the walk over every canvas is not made again each frame.
struct MouseHit {
    const EventSystem* system = nullptr;
    glm::vec2 pos{0.0f};
    unsigned version = 0;
    Handle<SceneObject> hit;
    bool hadHit = false;
};
MouseHit& mouseHit() {
    static MouseHit m;
    return m;
}

template <typename H, typename F>
void sendToEach(SceneObject* o, F&& call) {
    for (Component* c : o->Components())
        if (H* h = dynamic_cast<H*>(c)) call(*h);
}

std::vector<SceneObject*> chain(SceneObject* o) {
    std::vector<SceneObject*> out;
    for (; o; o = o->Parent()) out.push_back(o);
    return out;
}


} // namespace

namespace {
Handle<EventSystem>& currentSystem() {
    static Handle<EventSystem> current;
    return current;
}
} // namespace

EventSystem::EventSystem()
    : input_(std::make_shared<DefaultUiInputSource>()), clock_(std::make_shared<DefaultUiClock>()) {}

EventSystem* EventSystem::Existing() { return currentSystem().Get(); }

EventSystem* EventSystem::Current() {
    if (EventSystem* e = currentSystem().Get()) return e;
    SceneObject* o = SceneObject::Create("EventSystem");
    currentSystem() = Handle<EventSystem>(o->AddComponent<EventSystem>());
    return currentSystem().Get();
}

void EventSystem::SetInputSource(std::shared_ptr<UiInputSource> source) {
    input_ = source ? std::move(source) : std::make_shared<DefaultUiInputSource>();
}

void EventSystem::SetClock(std::shared_ptr<UiClock> clock) {
    clock_ = clock ? std::move(clock) : std::make_shared<DefaultUiClock>();
}

std::vector<RaycastHit> EventSystem::RaycastAll(glm::vec2 screen) {
    Canvas::ForceUpdateCanvases();
    std::vector<RaycastHit> out;
    auto layers = Canvas::DrawOrder();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) collectHits((*it)->Owner(), screen, true, out);
    return out;
}

SceneObject* EventSystem::RaycastTop(glm::vec2 screen) {
    auto hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front().object;
}

const PointerEventData* EventSystem::Pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second.data;
}

bool EventSystem::IsPointerOverUi(int pointerId) const {
    const PointerEventData* p = Pointer(pointerId);
    return p && p->pointerEnter;
}

bool EventSystem::AnyPointerDragging() const {
    for (auto& [id, p] : pointers_)
        if (p.data.dragging) return true;
    return false;
}

void EventSystem::SetSelected(SceneObject* object) {
    SceneObject* old = selected_.Get();
    if (old == object) return;
    selected_ = Handle<SceneObject>(object);
    if (old) sendToEach<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (object && selected_.Get() == object)
        sendToEach<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

bool EventSystem::IsTextFocus() const {
    SceneObject* s = selected_.Get();
    if (!s || !s->ActiveInHierarchy()) return false;
    for (Component* c : s->Components())
        if (dynamic_cast<ITextInputHandler*>(c)) return true;
    return false;
}

int EventSystem::AddShortcut(Key key, bool ctrl, bool shift, std::function<void()> action, bool alt, bool onRelease) {
    shortcuts_.push_back({nextShortcut_, key, ctrl, shift, alt, onRelease, std::move(action)});
    return nextShortcut_++;
}

void EventSystem::RemoveShortcut(int id) {
    shortcuts_.erase(std::remove_if(shortcuts_.begin(), shortcuts_.end(),
                                    [id](const Shortcut& s) { return s.id == id; }),
                     shortcuts_.end());
}

void EventSystem::OnDestroy() {
    for (auto& entry : pointers_) {
        auto& data = entry.second.data; // a plain reference: clang 14 cannot capture a structured binding
        if (data.dragging)
            if (SceneObject* d = data.pointerDrag.Get())
                Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    }
    pointers_.clear();
}

void EventSystem::collectTouches() {
    touches_ = input_->Touches();
    if (!touches_.empty() || !simulateTouchWithMouse) return;
    const glm::vec2 pos = input_->MousePosition();
    const bool held = input_->MouseButton(0);
    const bool alt = input_->Key(Key::LeftAlt) || input_->Key(Key::RightAlt);
    auto phaseOf = [&](long long id, bool down, glm::vec2 p) {
        auto it = lastTouch_.find(id);
        Touch t;
        t.fingerId = id;
        t.position = p;
        if (down) {
            t.phase = it == lastTouch_.end() ? TouchPhase::Began
                                             : (it->second == p ? TouchPhase::Stationary : TouchPhase::Moved);
            t.deltaPosition = it == lastTouch_.end() ? glm::vec2(0.0f) : p - it->second;
            lastTouch_[id] = p;
            touches_.push_back(t);
        } else if (it != lastTouch_.end()) {
            t.phase = TouchPhase::Ended;
            t.deltaPosition = p - it->second;
            lastTouch_.erase(it);
            touches_.push_back(t);
        }
    };
    if (alt && held && !mirrorActive_) {
        mirrorActive_ = true;
        mirrorCentre_ = pos;
    }
    if (!alt || !held) mirrorActive_ = false;
    phaseOf(0, held, pos);
    phaseOf(1, held && mirrorActive_, mirrorCentre_ * 2.0f - pos);
}

void EventSystem::Process() {
    Canvas::ForceUpdateCanvases();
    for (auto& [id, p] : pointers_) p.seen = false;

    collectTouches();
    if (!touches_.empty()) {
        for (const Touch& t : touches_) {
            const bool held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
            processPointer(static_cast<int>(t.fingerId), PointerButton::Left, t.position, held, held,
                           RaycastTop(t.position));
        }
    } else if (input_->MousePresent()) {
        const glm::vec2 pos = input_->MousePosition();
        MouseHit& last = mouseHit();
        const bool same = last.system == this && last.pos == pos && last.version == Canvas::DirtyVersion() &&
                          (!last.hadHit || last.hit.Get());
        SceneObject* hit = same ? last.hit.Get() : RaycastTop(pos); // one hit test serves the three buttons
        if (!same) last = {this, pos, Canvas::DirtyVersion(), Handle<SceneObject>(hit), hit != nullptr};
        Handle<SceneObject> keep(hit);
        for (int b = 0; b < 3; ++b) {
            // A click that began and ended between two frames is still a press and a release.
            if (input_->MouseButtonTapped(b))
                processPointer(-1 - b, static_cast<PointerButton>(b), pos, true, true, keep.Get());
            processPointer(-1 - b, static_cast<PointerButton>(b), pos, input_->MouseButton(b), true, keep.Get());
        }
        const glm::vec2 scroll = input_->ScrollDelta();
        if (scroll != glm::vec2(0.0f)) processScroll(pos, scroll);
    }
    // Pointers that vanished (a touch lost without an end) are released where they were.
    for (auto& [id, p] : pointers_)
        if (!p.seen && (p.pressed || p.data.pointerEnter)) {
            if (p.pressed) release(p, nullptr);
            updateHover(p, nullptr);
        }
    for (auto it = pointers_.begin(); it != pointers_.end();)
        it = (!it->second.seen && !it->second.pressed && it->first >= 0) ? pointers_.erase(it) : std::next(it);

    if (sendNavigation) processKeys();
}

void EventSystem::processPointer(int id, PointerButton button, glm::vec2 pos, bool held, bool present,
                                 SceneObject* hit) {
    PointerState& p = pointers_[id];
    p.seen = true;
    p.data.pointerId = id;
    p.data.button = button;
    p.data.delta = pos - p.data.position;
    if (!p.pressed && held) p.data.delta = glm::vec2(0.0f);
    p.data.position = pos;
    p.data.used = false;
    // Hover belongs to the mouse's left pointer and to touches while they are down.
    if (id == -1 || id >= 0) updateHover(p, present ? hit : nullptr);
    if (!p.pressed && held) press(p, hit);
    else if (p.pressed) {
        moveAndDrag(p);
        if (!held) release(p, hit);
    }
    if (id >= 0 && !held) updateHover(p, nullptr);
}

void EventSystem::updateHover(PointerState& p, SceneObject* hit) {
    SceneObject* old = p.data.pointerEnter.Get();
    if (old == hit) return;
    const auto oldChain = chain(old), newChain = chain(hit);
    const std::set<SceneObject*> oldSet(oldChain.begin(), oldChain.end()), newSet(newChain.begin(), newChain.end());
    std::vector<Handle<SceneObject>> exits, enters;
    for (SceneObject* o : oldChain)
        if (!newSet.count(o)) exits.emplace_back(o);
    for (SceneObject* o : newChain)
        if (!oldSet.count(o)) enters.emplace_back(o);
    p.data.pointerEnter = Handle<SceneObject>(hit);
    for (auto& h : exits)
        if (SceneObject* o = h.Get())
            sendToEach<IPointerExitHandler>(o, [&](IPointerExitHandler& x) { x.OnPointerExit(p.data); });
    for (auto& h : enters)
        if (SceneObject* o = h.Get())
            sendToEach<IPointerEnterHandler>(o, [&](IPointerEnterHandler& x) { x.OnPointerEnter(p.data); });
}

void EventSystem::press(PointerState& p, SceneObject* hit) {
    PointerEventData& d = p.data;
    p.pressed = true;
    d.pressPosition = d.position;
    d.eligibleForClick = true;
    d.dragging = false;
    d.rawPointerPress = Handle<SceneObject>(hit);
    // Focus follows the press: a press elsewhere takes it from a text field.
    if (d.button == PointerButton::Left) {
        SceneObject* sel = FindHandler<ISelectHandler>(hit);
        if (!sel || sel != selected_.Get()) SetSelected(sel);
    }
    SceneObject* pressed = Execute<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    if (!pressed) pressed = FindHandler<IPointerClickHandler>(hit);
    d.pointerPress = Handle<SceneObject>(pressed);
    SceneObject* drag = FindHandler<IDragHandler>(hit);
    d.pointerDrag = Handle<SceneObject>(drag);
    if (drag)
        Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) {
            h.OnInitializePotentialDrag(d);
        });
}

void EventSystem::moveAndDrag(PointerState& p) {
    PointerEventData& d = p.data;
    SceneObject* drag = d.pointerDrag.Get();
    if (!drag) return;
    if (!d.dragging) {
        const glm::vec2 moved = d.position - d.pressPosition;
        if (glm::dot(moved, moved) < pixelDragThreshold * pixelDragThreshold) return;
        d.dragging = true;
        d.eligibleForClick = false;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        // The press handler sees the drag take the gesture over.
        if (SceneObject* pressed = d.pointerPress.Get(); pressed && pressed != drag) {
            Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.pointerPress = nullptr;
        }
    }
    if (d.IsPointerMoving() && d.pointerDrag.Get())
        Execute<IDragHandler>(d.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::release(PointerState& p, SceneObject* hit) {
    PointerEventData& d = p.data;
    p.pressed = false;
    if (SceneObject* pressed = d.pointerPress.Get()) {
        Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        SceneObject* clickTarget = FindHandler<IPointerClickHandler>(hit);
        if (d.eligibleForClick && clickTarget == pressed) {
            const double now = Now();
            d.clickCount = (now - d.clickTime < doubleClickTime) ? d.clickCount + 1 : 1;
            d.clickTime = now;
            Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
        }
    }
    if (d.dragging && hit) Execute<IDropHandler>(hit, [&](IDropHandler& h) { h.OnDrop(d); });
    if (d.dragging)
        if (SceneObject* drag = d.pointerDrag.Get())
            Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.pointerDrag = nullptr;
    d.rawPointerPress = nullptr;
    d.dragging = false;
}

void EventSystem::processScroll(glm::vec2 pos, glm::vec2 delta) {
    PointerEventData d;
    d.pointerId = -1;
    d.position = pos;
    d.scrollDelta = delta;
    SceneObject* hit = RaycastTop(pos);
    d.pointerEnter = Handle<SceneObject>(hit);
    Execute<IScrollHandler>(hit, [&](IScrollHandler& h) { h.OnScroll(d); });
}

void EventSystem::processKeys() {
    SceneObject* sel = selected_.Get();
    if (sel && !sel->ActiveInHierarchy()) sel = nullptr;
    if (sel) {
        std::string composition;
        int cursor = 0;
        if (input_->Composition(composition, cursor))
            sendToEach<ITextInputHandler>(sel, [&](ITextInputHandler& h) { h.OnTextComposition(composition, cursor); });
    }
    // The typed text goes in the order it came with the keys: each key after the characters
    // typed before it, to whatever holds the focus by then.
    const std::string text = sel ? input_->TextInput() : std::string();
    size_t sent = 0;
    const auto sendText = [&](size_t upTo) {
        upTo = std::min(upTo, text.size());
        SceneObject* target = selected_.Get();
        if (upTo > sent && target && target->ActiveInHierarchy()) {
            const std::string part = text.substr(sent, upTo - sent);
            sendToEach<ITextInputHandler>(target, [&](ITextInputHandler& h) { h.OnTextInput(part); });
        }
        sent = std::max(sent, upTo);
    };
    const std::vector<KeyEvent> keys = input_->KeyEvents();
    const bool textFocus = IsTextFocus();
    for (const KeyEvent& k : keys) {
        sendText(k.textBefore < 0 ? text.size() : static_cast<size_t>(k.textBefore));
        if (IsModifierKey(k.key)) continue;
        KeyEventData e;
        e.key = k.key;
        e.ctrl = k.ctrl;
        e.shift = k.shift;
        e.alt = k.alt;
        if (k.down && sel && selected_.Get())
            sendToEach<IKeyHandler>(sel, [&](IKeyHandler& h) {
                if (!e.used) h.OnKey(e);
            });
        if (e.used) continue;
        const std::vector<Shortcut> list = shortcuts_; // an action may add or remove shortcuts
        // The newest shortcut of a key wins: a tool opened over the editor takes its keys first.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (const Shortcut& s = *it; s.key == k.key && s.onRelease == !k.down && s.ctrl == e.ctrl &&
                                         s.shift == e.shift && s.alt == e.alt && (s.ctrl || s.alt || !textFocus)) {
                s.action();
                break;
            }
    }
    sendText(text.size());
}

} // namespace Engine::UI
