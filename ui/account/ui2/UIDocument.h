#pragma once
// A thin document layer over the toolkit for the second UI layer: a view's elements found by
// name, click handlers per element (bubbling from the clicked element up to the root, or in the
// capturing phase from the root down), style classes per element with the transitions some
// classes run and their transition-end events, and callbacks scheduled in milliseconds.
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Quorvel::UI2 {

class UIDocument : public Engine::Behaviour {
public:
    // What a click handler learns: the element that was clicked (the deepest named one).
    struct ClickEvent {
        std::string target;
    };
    using ClickHandler = std::function<void(const ClickEvent&)>;

    // The element of that name under the document's root (the root itself by its own name).
    Engine::SceneObject* Q(const std::string& name) const;

    int RegisterClick(const std::string& element, ClickHandler handler, bool trickleDown = false);
    void UnregisterClick(int id);
    // Delivers a click on `element`: capturing handlers from the root down, then bubbling ones
    // from the element up. Pointer clicks on an element arrive here.
    void Click(const std::string& element);

    void AddToClassList(const std::string& element, const std::string& cls);
    void RemoveFromClassList(const std::string& element, const std::string& cls);
    bool ClassListContains(const std::string& element, const std::string& cls) const;
    int RegisterTransitionEnd(const std::string& element, std::function<void()> handler);
    void UnregisterTransitionEnd(int id);
    // A class that runs a transition of `seconds` when added (a turn of the element).
    static void DeclareTransition(const std::string& cls, float seconds);

    // Runs `fn` after `milliseconds` (0: at the next tick).
    void Schedule(std::function<void()> fn, int milliseconds);

    // Makes each named element clickable through the toolkit (called once the tree is built).
    void Bind();

    void Update() override;

private:
    struct Handler {
        std::string element;
        ClickHandler fn;
        bool trickle;
    };
    struct Running {
        std::string element, cls;
        float left;
    };
    std::vector<std::string> pathTo(const std::string& element) const;
    std::map<int, Handler> clicks_;
    std::map<int, std::pair<std::string, std::function<void()>>> transitionEnds_;
    std::map<std::string, std::set<std::string>> classes_;
    std::vector<Running> running_;
    std::vector<std::pair<double, std::function<void()>>> scheduled_;
    int nextId_ = 1;
};

} // namespace Quorvel::UI2
