#pragma once
// The editor's transport and project buttons: play and pause, one-frame and key jumps, the
// time-line zoom, the bookmark at the play head, the tips switch, export and home (save and
// close the project); in landscape also the play head's time field and the tool buttons.
#include "engine/scene/Component.h"

namespace Engine::UI {
class Image;
class Button;
class Slider;
} // namespace Engine::UI

namespace Quorvel::UI {

class UITimeParam;

class UIToolBar : public Engine::Behaviour {
public:
    static constexpr float TimeWidth = 96.0f;
    // The level meter's place from the bar's right edge, and its width in landscape.
    static constexpr float LandscapeMeterRight = 136.0f, LandscapeMeterWidth = 64.0f;
    Engine::UI::Image* Bkg = nullptr;
    Engine::UI::Image* PlayIcon = nullptr;
    Engine::SceneObject* PlayBtns = nullptr;
    Engine::SceneObject* ExportBtns = nullptr;
    Engine::UI::Image* BookMark = nullptr;
    Engine::UI::Button* BookMarkBtn = nullptr;
    // The tips switch: the background shows and the icon turns black while tips are on.
    Engine::UI::Image* TipBkg = nullptr;
    Engine::UI::Image* TipIcon = nullptr;
    Engine::UI::Slider* ZoomSlider = nullptr;
    // Landscape only: the tool buttons (a new layer, the layer manager) and the play head's time.
    Engine::SceneObject* ToolsBtns = nullptr;
    UITimeParam* Time = nullptr;
    Engine::SceneObject* Meter = nullptr; // the level meter

    static UIToolBar* Create(Engine::SceneObject* parent);

    void Activate();
    void SetExport(bool flag);
    void HideBookMark(bool flag);
    void RefreshBookMark(bool hover);
    // Binds the time field to the time bar's layer (in landscape); the time line calls it when it
    // shows a layer.
    void ActivateTime();

    void OnPlay();
    void JumpToPrevFrame();
    void JumpToNextFrame();
    void JumpToPrevKey();
    void JumpToNextKey();
    void OnZoom(float p);
    // The tool buttons: the new-layer menu (into the chosen group, else the chosen layer's), and
    // the layer manager.
    void OnNewLayer();
    void OnLayerManager();
    void OnTips();
    bool TipsOn() const;
    void OnExport();
    // The export form's stop button: ends the export without keeping the file.
    void OnStop();
    void OnHome();
    // Adds a mark at the selected layer's play head, or removes the mark under it.
    void OnAddBookMark();
    void OnDeleteAllBookmarks();

    bool ShowsPause() const { return isPlaying_; }
    void LateUpdate() override;

private:
    void placeOrientation();
    bool isPlaying_ = false;
};

} // namespace Quorvel::UI
