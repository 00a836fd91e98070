#pragma once
// The template player's slots: one record per replaceable layer (what was picked for it and
// where its window stood), and the list item that shows the slot, selects it and binds the
// media or text editor to it.
#include "mini/MediaFit.h"
#include "ui/kit/Widget.h"

#include <memory>
#include <string>

namespace Engine {
class Texture2D;
}
namespace Engine::UI {
class Image;
class Label;
class RawImage;
} // namespace Engine::UI
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class UITP;

struct TPAssetItemData {
    explicit TPAssetItemData(std::shared_ptr<Logic::Node> node) : _node(std::move(node)) {}
    std::shared_ptr<Logic::Node> _node;
    std::string _pickedPath;
    bool _picked = false;
    // The media editor's window saved for this slot.
    MINI::MediaWindow _frame;
    bool _hasFrame = false;
    // The slot's thumbnail and the file and time it shows.
    std::shared_ptr<Engine::Texture2D> _tempTexture;
    std::string _textureKey;
    void Release() {
        _tempTexture.reset();
        _textureKey.clear();
    }
};

class TPAssetItem : public Widget {
public:
    static constexpr float Height = 64.0f;
    Engine::UI::Image* Frame = nullptr;
    Engine::UI::Label* Duration = nullptr;
    Engine::UI::Label* Label = nullptr;
    // The slot's picture once a file was picked for it.
    Engine::UI::RawImage* Preview = nullptr;
    std::shared_ptr<TPAssetItemData> Data;
    UITP* TP = nullptr;
    bool Selected = false;

    static TPAssetItem* Create(Engine::SceneObject* parent, UITP* tp, float y);
    void Activate(std::shared_ptr<TPAssetItemData> data);
    void Select(bool flag);
    // Shows the picked file's picture (a video at the middle of its kept range); with `reset`
    // made anew for the slot's current file and range. Decoded off the main thread: the picture
    // shows once ready.
    void SetPreviewTexture(bool reset);
    // Shows no picture and lets go of it.
    void ClearPreview();
    // Waiting for the decoded picture.
    bool PreviewPending() const { return pending_; }

    void Update() override;

private:
    // What the thumbnail shows: the slot's file and, for a video, the time; empty for none.
    std::string WantedKey(std::string* path, float* seconds, bool* video) const;
    void ShowTexture();
    bool pending_ = false;
};

} // namespace Quorvel::UI
