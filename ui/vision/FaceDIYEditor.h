#pragma once
// The face-reshape prop's panel: a schematic face on which one point group at a time (chosen by
// the tag bar) is dragged, the detected faces' thumbnails to choose the face reshaped, and the
// buttons that switch the prop off, show its debug view and reset the group shown.
#include "ui/kit/UIpropEditor.h"

#include <array>
#include <string>

namespace Engine::UI {
class Image;
}
namespace Quorvel::Data {
class DataFaceDIY;
}

namespace Quorvel::UI {

class FaceDIYContour;
class FaceDIYRect;
class UIIcon;
class UITagContainer;

class FaceDIYEditor : public UIpropEditor {
public:
    static constexpr const char* kTemplate = "Prefab/UI/Mireva/FaceDIY";
    static constexpr float kHeight = 400, kTagBar = 52;

    FaceDIYContour* FaceContour = nullptr;
    FaceDIYContour* EyeContour = nullptr;
    FaceDIYContour* NoseContour = nullptr;
    FaceDIYContour* MouthContour = nullptr;
    FaceDIYContour* BrowContour = nullptr;
    std::array<FaceDIYRect*, 3> FaceRects{};
    UITagContainer* TagContainer = nullptr;
    Engine::UI::Image* HideClose = nullptr;
    UIIcon* DebugIcon = nullptr;

    static void RegisterTemplate();

    float LayoutHeight() const override { return kHeight; }
    void OnPooled() override;
    void Refresh() override;
    void Activate(UIPropItem* prop, std::shared_ptr<Data::NData> data) override;

    void OnSelectTag(const std::string& tag);
    void OnClickHide();
    void OnClickDebug();
    void OnClickReset();
    void SelectRect(FaceDIYRect* rect);
    Data::DataFaceDIY* Face() const;
    FaceDIYContour* Shown() const;
    const std::string& LastTag() const { return lastTag_; }

private:
    std::array<FaceDIYContour*, 5> contours() const {
        return {FaceContour, EyeContour, NoseContour, MouthContour, BrowContour};
    }
    void showFaces();
    void redraw();

    std::string lastTag_;
};

} // namespace Quorvel::UI
