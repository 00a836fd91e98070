#pragma once
// Localises a fixed UI label: when it starts (and on RefreshFont, which list rows call when they
// activate) its text becomes the table's text for LOCKey, unless the key or the text is empty.
#include "engine/scene/Component.h"

#include <string>

namespace Engine::UI {
class Label;
}

namespace Quorvel {

class LOCText : public Engine::Behaviour {
public:
    Engine::UI::Label* Text = nullptr; // the label of the same object unless set
    std::string LOCKey;

    const std::string& LOCValue() const { return locValue_; }
    void RefreshFont();

    void Awake() override;
    void Start() override { RefreshFont(); }

protected:
    std::string locValue_;
};

} // namespace Quorvel
