#pragma once
// The clip editor's header: the title while a group is shown with nothing selected, otherwise
// the selected clip's start and duration (stretch for video and audio) as time fields, and the
// split and trim-to-media buttons.
#include "engine/ui/EventHandlers.h"
#include "ui/kit/Widget.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine::UI {
class Label;
class Button;
class InputField;
} // namespace Engine::UI
namespace Quorvel::Logic {
class Node;
}

namespace Quorvel::UI {

class UITimeEditor;

// A value shown as a time code (or a stretch in percent) that a typed text or a drag changes,
// optionally as undoable time edits of the selected layer.
class UITimeParam : public Widget {
public:
    // Its gestures come from the press-drag it composes on its object.
    void Awake() override;
    enum class EType { Time = 0, Stretch = 1 };
    Engine::UI::Label* Text = nullptr;
    Engine::UI::InputField* InputField = nullptr;

    static UITimeParam* Create(Engine::SceneObject* parent, const std::string& name);
    void Activate(EType type, std::function<void(float)> setter, std::function<float()> getter, float start, float len,
                  bool enableUndo);
    void Enable();
    void Disable();
    bool Enabled() const { return enabled_; }
    void Refresh();
    // A typed value: a time code "h:mm:ss:ff" or a stretch factor. Unparsable text changes nothing.
    void OnSet(const std::string& v);

    void OnPointerClick(Engine::UI::PointerEventData& e);
    // Presses belong to the field (so its click arrives); they do nothing themselves.
    void OnPointerDown(Engine::UI::PointerEventData&) {}
    void OnPointerUp(Engine::UI::PointerEventData&) {}
    void OnBeginDrag(Engine::UI::PointerEventData& e);
    void OnDrag(Engine::UI::PointerEventData& e);
    void OnEndDrag(Engine::UI::PointerEventData& e);
    void Update() override;

private:
    std::function<void(float)> setter_;
    std::function<float()> getter_;
    float len_ = 0.0f;
    float start_ = 0.0f;
    bool enabled_ = true;
    bool enableUndo_ = false;
    EType type_ = EType::Time;
    bool dragged_ = false;
    void closeInput();
};

class UITimeEditorHeader : public Widget {
public:
    using NodePtr = std::shared_ptr<Logic::Node>;
    UITimeParam* Start = nullptr;
    UITimeParam* Duration = nullptr;
    Engine::SceneObject* Params = nullptr;
    Engine::UI::Label* Title = nullptr;
    Engine::UI::Label* DurationLabel = nullptr;
    Engine::UI::Button* SplitIcon = nullptr;
    Engine::UI::Button* TrimIcon = nullptr;
    Engine::UI::Button* MoreIcon = nullptr;
    Engine::UI::Button* DurationIcon = nullptr;

    static UITimeEditorHeader* Create(Engine::SceneObject* parent, UITimeEditor* editor);
    void Activate(UITimeEditor* editor, const NodePtr& node, bool hasSelected);
    void Refresh();
    // Late in every frame: the split button is bright only while the play head is inside the clip.
    void LateUpdate() override;
    void OnClickSplit();
    void OnClickTrim();
    const NodePtr& ShownNode() const { return node_; }

private:
    // The play head as a fraction of the header's node.
    float playHeadFraction() const;
    UITimeEditor* editor_ = nullptr;
    NodePtr node_;
};

} // namespace Quorvel::UI
