#pragma once
// The template player's slots: one record per replaceable layer (what was picked for it and
// where its window stood), and the list item that shows the slot, selects it and binds the
// media or text editor to it.
#include "mini/MediaFit.h"
#include "ui/kit/Widget.h"

#include <memory>
#include <string>

namespace Engine::UI {
class Image;
class Label;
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
    void Release() {}
};

class TPAssetItem : public Widget {
public:
    static constexpr float Height = 64.0f;
    Engine::UI::Image* Frame = nullptr;
    Engine::UI::Label* Duration = nullptr;
    Engine::UI::Label* Label = nullptr;
    std::shared_ptr<TPAssetItemData> Data;
    UITP* TP = nullptr;
    bool Selected = false;

    static TPAssetItem* Create(Engine::SceneObject* parent, UITP* tp, float y);
    void Activate(std::shared_ptr<TPAssetItemData> data);
    void Select(bool flag);
};

} // namespace Quorvel::UI
