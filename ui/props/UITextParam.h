#pragma once
// A small text field that shows what a getter returns and, when enabled, opens a typing field
// on a tap and hands the committed text to a setter. It knows nothing of parameters.
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "ui/kit/PressDrag.h"
#include "ui/kit/Widget.h"

#include <functional>
#include <string>

namespace Quorvel::UI {

// Its taps come from the PressDrag it adds to its object when created.
class UITextParam : public Widget {
public:
    using Setter = std::function<void(const std::string&)>;
    using Getter = std::function<std::string()>;

    Engine::UI::Label* Text = nullptr;
    Engine::UI::InputField* InputField = nullptr;
    Engine::UI::Image* InputBkg = nullptr;

    void Activate(Setter setter, Getter getter,
                  Engine::UI::InputField::ContentType validation = Engine::UI::InputField::ContentType::Standard,
                  int characterLimit = 0);
    void Enable();
    void Disable();
    void Refresh();
    bool Enabled() const { return enabled_; }
    bool Typing() const;

    void OnPointerClick(Engine::UI::PointerEventData& e);
    void ActivateInput(const Engine::UI::PointerEventData& e);
    void OnSubmit(const std::string& text);
    void OnEndEdit(const std::string& text);
    void OnSet(const std::string& text);
    void OnChanged(const std::string& text);

    void Awake() override;
    void OnCreated() override;

private:
    void hide();
    Setter setter_;
    Getter getter_;
    bool enabled_ = true;
    bool closing_ = false;
};

} // namespace Quorvel::UI
