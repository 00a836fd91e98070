#include "ui/account/ui2/UIDocument.h"

#include "engine/app/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

namespace Quorvel::UI2 {
namespace {

std::map<std::string, float>& transitions() {
    static std::map<std::string, float> t = {{"loading_animation", 1.0f}};
    return t;
}

Engine::SceneObject* findByName(Engine::SceneObject* o, const std::string& name) {
    if (!o) return nullptr;
    if (o->Name() == name) return o;
    for (Engine::SceneObject* c : o->Children())
        if (Engine::SceneObject* f = findByName(c, name)) return f;
    return nullptr;
}

// A part of a field or a switch (a switch's box): its hits belong to that control.
bool insideControl(Engine::SceneObject* o, Engine::SceneObject* root) {
    for (Engine::SceneObject* p = o->Parent(); p; p = p->Parent()) {
        if (p->GetComponent<Engine::UI::Selectable>() && !p->GetComponent<Engine::UI::Button>()) return true;
        if (p == root) break;
    }
    return false;
}

} // namespace

void UIDocument::DeclareTransition(const std::string& cls, float seconds) { transitions()[cls] = seconds; }

Engine::SceneObject* UIDocument::Q(const std::string& name) const { return findByName(Owner(), name); }

int UIDocument::RegisterClick(const std::string& element, ClickHandler handler, bool trickleDown) {
    const int id = nextId_++;
    clicks_[id] = {element, std::move(handler), trickleDown};
    return id;
}

void UIDocument::UnregisterClick(int id) { clicks_.erase(id); }

std::vector<std::string> UIDocument::pathTo(const std::string& element) const {
    std::vector<std::string> path; // element first, root last
    for (Engine::SceneObject* o = Q(element); o; o = o->Parent()) {
        path.push_back(o->Name());
        if (o == Owner()) break;
    }
    return path;
}

void UIDocument::Click(const std::string& element) {
    const ClickEvent e{element};
    const std::vector<std::string> path = pathTo(element);
    const auto snapshot = clicks_; // handlers may unregister themselves
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        for (const auto& [id, h] : snapshot)
            if (h.trickle && h.element == *it && clicks_.count(id)) h.fn(e);
    for (const std::string& name : path)
        for (const auto& [id, h] : snapshot)
            if (!h.trickle && h.element == name && clicks_.count(id)) h.fn(e);
}

void UIDocument::Bind() {
    // Every element that takes pointer hits reports its clicks by name.
    std::vector<Engine::SceneObject*> stack{Owner()};
    while (!stack.empty()) {
        Engine::SceneObject* o = stack.back();
        stack.pop_back();
        for (Engine::SceneObject* c : o->Children()) stack.push_back(c);
        auto* img = o->GetComponent<Engine::UI::Image>();
        if (!img || !img->raycastTarget) continue;
        auto* b = o->GetComponent<Engine::UI::Button>();
        // A field or a switch keeps its own pointer handling, over all of its parts.
        if (!b && (o->GetComponent<Engine::UI::Selectable>() || insideControl(o, Owner()))) continue;
        if (!b) b = o->AddComponent<Engine::UI::Button>();
        const std::string name = o->Name();
        b->onClick.AddListener([this, name] { Click(name); });
    }
}

void UIDocument::AddToClassList(const std::string& element, const std::string& cls) {
    if (!classes_[element].insert(cls).second) return;
    auto t = transitions().find(cls);
    if (t != transitions().end()) running_.push_back({element, cls, t->second});
}

void UIDocument::RemoveFromClassList(const std::string& element, const std::string& cls) {
    classes_[element].erase(cls);
    running_.erase(std::remove_if(running_.begin(), running_.end(),
                                  [&](const Running& r) { return r.element == element && r.cls == cls; }),
                   running_.end());
    if (Engine::SceneObject* o = Q(element)) Engine::UI::RectOf(o)->SetLocalZRotation(0);
}

bool UIDocument::ClassListContains(const std::string& element, const std::string& cls) const {
    auto it = classes_.find(element);
    return it != classes_.end() && it->second.count(cls);
}

int UIDocument::RegisterTransitionEnd(const std::string& element, std::function<void()> handler) {
    const int id = nextId_++;
    transitionEnds_[id] = {element, std::move(handler)};
    return id;
}

void UIDocument::UnregisterTransitionEnd(int id) { transitionEnds_.erase(id); }

void UIDocument::Schedule(std::function<void()> fn, int milliseconds) {
    scheduled_.emplace_back(Engine::Time::UnscaledTime() + milliseconds / 1000.0, std::move(fn));
}

void UIDocument::Update() {
    const double now = Engine::Time::UnscaledTime();
    const float dt = Engine::Time::UnscaledDeltaTime();
    // Transitions: the element turns while its class is on; the end is reported once.
    std::vector<std::string> ended;
    for (auto& r : running_) {
        const float total = transitions()[r.cls];
        r.left -= dt;
        if (Engine::SceneObject* o = Q(r.element))
            Engine::UI::RectOf(o)->SetLocalZRotation(-360.0f * std::clamp(1.0f - r.left / total, 0.0f, 1.0f));
        if (r.left <= 0) ended.push_back(r.element);
    }
    running_.erase(std::remove_if(running_.begin(), running_.end(), [](const Running& r) { return r.left <= 0; }),
                   running_.end());
    for (const std::string& element : ended) {
        const auto snapshot = transitionEnds_;
        for (const auto& [id, h] : snapshot)
            if (h.first == element && transitionEnds_.count(id)) h.second();
    }
    auto due = std::partition(scheduled_.begin(), scheduled_.end(), [now](const auto& s) { return s.first > now; });
    std::vector<std::function<void()>> run;
    for (auto it = due; it != scheduled_.end(); ++it) run.push_back(std::move(it->second));
    scheduled_.erase(due, scheduled_.end());
    for (auto& fn : run) fn();
}

} // namespace Quorvel::UI2
