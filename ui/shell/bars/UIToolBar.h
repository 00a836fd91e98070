#pragma once
// The editor's transport and project buttons: play and pause, one-frame jumps, the bookmark
// at the play head, export and home (save and close the project).
#include "engine/scene/Component.h"

namespace Engine::UI {
class Image;
class Button;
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

    static UIToolBar* Create(Engine::SceneObject* parent);

    void Activate();
    void SetExport(bool flag);
    void HideBookMark(bool flag);
    void RefreshBookMark(bool hover);

    void OnPlay();
    void JumpToPrevFrame();
    void JumpToNextFrame();
    void OnExport();
    void OnHome();
    // Adds a mark at the selected layer's play head, or removes the mark under it.
    void OnAddBookMark();
    void OnDeleteAllBookmarks();

    bool ShowsPause() const { return isPlaying_; }
    void LateUpdate() override;

private:
    bool isPlaying_ = false;
};

} // namespace Quorvel::UI
