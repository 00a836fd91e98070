#pragma once
// A handle a canvas tool shows at one of its numbered places (a corner, an edge). `Self` takes
// the drags (it names OnBeginDrag, OnDrag and OnEndDrag); the tool owning it computes the place.
#include "ui/kit/PressDrag.h"
#include "ui/kit/Widget.h"
#include "ui/props/ParamEdit.h"
#include "ui/tools/UIHandler.h"

#include <glm/vec2.hpp>

namespace Quorvel::UI {

template <class Self, class Tool>
class ToolPlaceHandle : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override {
        ComposePressDrag(static_cast<Self*>(this));
        Widget::Awake();
    }

    int Index = 0;

    void Activate(Tool* owner, int index) {
        owner_ = owner;
        Index = index;
        Owner()->SetActive(true);
    }
    glm::vec2 Position() { return ScreenPosOf(*this); }

protected:
    Tool* owner_ = nullptr;
    ParamEdit edit_;
};

} // namespace Quorvel::UI
