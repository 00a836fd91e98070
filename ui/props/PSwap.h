#pragma once
// The button between the width and height fields of a resolution: swaps the two through the
// constants' own setters (no undoable edit), then runs the row's callback to re-show the fields.
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "ui/kit/Widget.h"

#include <functional>
#include <memory>

namespace Quorvel::Data {
class PResConst;
}

namespace Quorvel::UI {

class PSwap : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    Engine::UI::Image* Icon = nullptr;

    void Activate(std::shared_ptr<Data::PResConst> res, std::function<void()> clickCB);
    void OnClick();
    void OnPointerClick(Engine::UI::PointerEventData&) { OnClick(); }

private:
    std::shared_ptr<Data::PResConst> res_;
    std::function<void()> clickCB_;
};

} // namespace Quorvel::UI
