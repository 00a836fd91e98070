#pragma once
// The band picker of the band editor: 31 bars showing the project audio's spectrum at the
// parameter's frame; a tap or a drag across the bars picks the band the parameter follows (a
// drag is one undoable edit). Without a parameter it only shows a layer's spectrum.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"
#include "ui/props/ParamEdit.h"

#include <memory>
#include <vector>

namespace Engine::UI {
class Image;
class Label;
} // namespace Engine::UI
namespace Quorvel::Data {
class AnimParam;
}
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class UIBand : public Widget {
public:
    Engine::UI::Image* Fill = nullptr;
    Engine::UI::Image* Frame = nullptr;
    float Scale = 0;
    void SetScale(float p);
    void Select(bool flag);
    bool Selected() const;
};

class UIBands : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    static constexpr int BandCount = 31;
    Engine::UI::Label* NoAudio = nullptr;
    std::vector<UIBand*> Bars;

    static UIBands* Create(Engine::SceneObject* parent);

    void Activate(const std::shared_ptr<Data::AnimParam>& param, int nBand);
    void Activate(const std::shared_ptr<Logic::Node>& node, int nBand);
    void Refresh();
    void RefreshTool();
    void RefreshIndex();
    void SelectIndex(int index, bool dragging);
    int CurIndex() const { return curIndex_; }
    int IndexAt(float screenX);

    void OnPointerClick(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);

private:
    void reset(int nBand);
    // Bar heights from one band list; the silence notice shows while no band is above 0.01.
    void showBands(const std::vector<float>& values);
    // The project frame of a layer's current time.
    static int FrameOf(const Logic::Node* node);

    std::shared_ptr<Data::AnimParam> param_;
    std::shared_ptr<Logic::Node> node_;
    int curIndex_ = -1;
    bool dragging_ = false;
    ParamEdit edit_;
};

} // namespace Quorvel::UI
