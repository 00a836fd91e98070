#pragma once
// The editor's transport and project buttons: play and pause, one-frame and key jumps, the
// time-line zoom, the bookmark at the play head, the tips switch, export and home (save and
// close the project).
#include "engine/scene/Component.h"

namespace Engine::UI {
class Image;
class Button;
class Slider;
} // namespace Engine::UI

namespace Quorvel::UI {

class UIToolBar : public Engine::Behaviour {
public:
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

    static UIToolBar* Create(Engine::SceneObject* parent);

    void Activate();
    void SetExport(bool flag);
    void HideBookMark(bool flag);
    void RefreshBookMark(bool hover);

    void OnPlay();
    void JumpToPrevFrame();
    void JumpToNextFrame();
    void JumpToPrevKey();
    void JumpToNextKey();
    void OnZoom(float p);
    void OnTips();
    bool TipsOn() const;
    void OnExport();
    // The export form's stop button: ends the export without keeping the file.
    void OnStop();
    void OnHome();
    // The steps of going home once the screen is dark (a failed save keeps the project open).
    static void CloseProject();
    // Adds a mark at the selected layer's play head, or removes the mark under it.
    void OnAddBookMark();
    void OnDeleteAllBookmarks();

    bool ShowsPause() const { return isPlaying_; }
    void LateUpdate() override;

private:
    bool isPlaying_ = false;
};

} // namespace Quorvel::UI
