#pragma once
// The template player (App.UIOverlay.TP): opens a project as a template, lists its replaceable
// layers as slots under "_video", "_image" and "_text", plays the selected slot's layer in a
// loop with the rest of the composition, and lets the person replace a slot's media (a longer
// clip trimmed into the slot through a window), edit a text, then save the result as a new
// project or export it.
#include "core/StateProcess.h"
#include "mini/SlotThumbnails.h"
#include "ui/kit/Widget.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {
class Canvas;
class Button;
class InputField;
class Image;
class Label;
} // namespace Engine::UI
namespace Quorvel::Data {
class DataTimeLine;
class NData;
class PKeyFrame;
} // namespace Quorvel::Data
namespace Quorvel::Logic {
class Frame;
class Node;
class NodeGroup;
class NodeMedia;
} // namespace Quorvel::Logic

namespace Quorvel::UI {

struct TPAssetItemData;
class TPAssetItem;
class UIMediaReplaceItem;
class UIMINIParamScroll;
class UIViewport;

class UITP : public Widget {
public:
    static constexpr float PlayFPS = 25.0f;
    static constexpr float DownSampleFactor = 0.3f;
    static constexpr int SortingOrder = 20;
    enum class EMode { TemplateCode = 0, Replace = 1, Project = 2 };

    static UITP* Instance();
    static UITP* Existing();
    // Opens a project folder in the player (project mode); false when it cannot be read.
    static bool OpenProject(const std::string& folder);
    // A project folder read for the player: migrated, its references fixed (a layer draws its
    // media only once bound to it) and its media found in the folder; none when unreadable.
    static std::shared_ptr<Logic::NodeGroup> ReadProject(const std::string& folder);
    // The editor's replacement of one media layer's file: the player in replace mode, opened
    // behind the loading overlay.
    static void OpenReplace(const std::shared_ptr<Logic::NodeMedia>& layer);

    // The controls' content, laid out at its upper left.
    static constexpr float ControlsWidth = 524.0f;
    static constexpr float ControlsHeight = 694.0f;

    Engine::UI::Canvas* Canvas = nullptr;
    UIViewport* View = nullptr;
    // The controls' rectangle: at the right in landscape, under the picture in portrait.
    Engine::SceneObject* UIController = nullptr;
    Engine::SceneObject* Tags = nullptr;
    Engine::UI::Label* NoSlots = nullptr; // shown when the project has nothing to replace
    Engine::SceneObject* AssetList = nullptr;
    UIMediaReplaceItem* MediaReplace = nullptr;
    Engine::UI::InputField* TextReplace = nullptr;
    // A replaced picture's crop: its range and its offset across and up.
    Engine::SceneObject* CropWheels = nullptr;
    UIMINIParamScroll* Crop = nullptr;
    UIMINIParamScroll* OffsetX = nullptr;
    UIMINIParamScroll* OffsetY = nullptr;
    Engine::UI::Button* SaveButton = nullptr;
    Engine::UI::Button* ExportButton = nullptr;
    Engine::UI::Image* Pause = nullptr;

    void Activate(EMode mode, const std::shared_ptr<Logic::NodeGroup>& root, const std::string& templateVideoPath,
                  const std::shared_ptr<Logic::NodeMedia>& replaceNode);
    void Deactivate();
    bool IsShown() const;
    void OnSave();
    void OnExport();
    void OnPause();
    void PlayNode(const std::shared_ptr<Logic::Node>& node);
    void SetNodeTime(float p);
    void DoPause();
    void StopPlay();
    void StopExport(bool save);
    void WaitFileManager();
    void OnSelectTag(const std::string& tag);
    // Places the picture and the controls for the orientation: side by side in landscape, the
    // picture above the controls in portrait.
    void SetLayout();
    // The slot layers' highlight: an effect prop on every layer but groups, sound and adjustment
    // layers, bright on the selected slot's layer and dimmed on the others; never saved.
    void InitNodeHighlightProps();
    void HighlightNode(const Logic::Node* layer);
    void HideHighlightProps(bool flag);
    void DestroyNodeHighlightProps();
    const std::vector<std::pair<std::shared_ptr<Logic::Node>, std::shared_ptr<Data::NData>>>& Highlights() const {
        return highlights_;
    }
    void SelectItem(TPAssetItem* item);

    std::vector<std::shared_ptr<Logic::Node>> GetSameMedias(const std::string& path) const;
    std::vector<std::shared_ptr<Logic::Node>> CheckGetSameMedias(const std::string& oriPath,
                                                                 const std::string& newPath);

    EMode Mode() const { return mode_; }
    const std::string& State() const { return state_.CurrentState(); }
    const std::vector<std::shared_ptr<Logic::Node>>& Videos() const { return videos_; }
    const std::vector<std::shared_ptr<Logic::Node>>& Images() const { return images_; }
    const std::vector<std::shared_ptr<Logic::Node>>& Texts() const { return texts_; }
    const std::vector<std::string>& TagNames() const { return tags_; }
    const std::vector<TPAssetItem*>& Items() const { return items_; }
    const std::shared_ptr<Logic::Node>& CurNode() const { return curNode_; }
    const std::shared_ptr<Logic::NodeGroup>& Root() const { return root_; }
    // The slot list's pictures, kept while the player is open.
    MINI::SlotThumbnails& Thumbnails() { return thumbnails_; }
    // What only the slot list needs, freed before an export: its pictures (decoded and on the
    // GPU) and the video slots' preview decoders.
    void ReleaseSlotPictures();
    std::size_t SlotPictureBytes() const;
    int SlotDecoders() const;
    // Replace mode: a file was picked for the layer and not yet saved or put back.
    bool ReplacePicked() const { return replacePicked_; }

    void Update() override;

private:
    void Build();
    void RegisterStates();
    void CommonOpening();
    void NewFrame();
    // The library's picture, written once from the first frame played of a template (true when
    // written now); ThumbnailToKeep: it is still to be written.
    bool KeepThumbnail();
    bool ThumbnailToKeep() const;
    void Release();
    void PickedFor(TPAssetItem* item, const std::string& path);
    void PutReplacedBack();
    // Shows the crop wheels for a slot with a picked file whose layer can be cropped; hides them
    // for any other slot (none: hidden).
    void ShowCropWheels(const TPAssetItemData* data);

    EMode mode_ = EMode::Project;
    StateProcess state_{false};
    std::shared_ptr<Logic::Frame> curFrame_;
    std::shared_ptr<Logic::Node> curNode_;
    std::shared_ptr<Logic::NodeGroup> root_;
    std::shared_ptr<Logic::NodeMedia> replace_;
    // The replaced layer as it was opened: what saving records for undo, what closing restores.
    std::string oriPath_;
    std::shared_ptr<Data::DataTimeLine> oriTime_;
    std::vector<std::shared_ptr<Data::PKeyFrame>> oriKeys_;
    bool replacePicked_ = false;
    std::vector<std::pair<std::shared_ptr<Logic::Node>, std::shared_ptr<Data::NData>>> highlights_;
    std::string templateVideo_;
    std::vector<std::shared_ptr<Logic::Node>> videos_, images_, texts_;
    std::map<Logic::Node*, std::shared_ptr<TPAssetItemData>> datas_;
    std::map<std::string, std::vector<std::shared_ptr<Logic::Node>>> sameCheck_;
    std::map<std::string, bool> sameAssignCheck_;
    std::vector<std::string> tags_;
    std::vector<TPAssetItem*> items_;
    double lastPlayTime_ = 0.0;
    bool waitingOpen_ = false;
    // A template's new project gets its library picture from its first drawn frame, once.
    bool thumbnailKept_ = false;
    MINI::SlotThumbnails thumbnails_;
    Engine::SceneObject* content_ = nullptr;
};

} // namespace Quorvel::UI
