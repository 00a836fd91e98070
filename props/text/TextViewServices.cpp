#include "props/text/TextViewServices.h"

#include "engine/log/Log.h"
#include "model/nodes/NodeServices.h"

namespace Quorvel::Text {

namespace {
glm::vec2 ViewportSize() {
    auto& size = Logic::NodeServices::Get().ViewportSize;
    const glm::vec2 s = size ? size() : glm::vec2(0.0f);
    return {s.x > 0 ? s.x : 1.0f, s.y > 0 ? s.y : 1.0f};
}

TextViewServices MakeDefaults() {
    TextViewServices s;
    s.ShowInfo = [](const std::string& title, const std::string& text, const std::string&) {
        QV_PENDING("information dialog of the overlay (UIDlg.ActivatInfo)");
        Engine::Log::Info(title + ": " + text);
    };
    s.HasVisibleRow = [](const Data::NData&) { return false; };
    s.ShowWarning = [](const Data::NData&, const std::string&, float, int) {};
    // The viewport spans its own size from the origin until the editor shell says otherwise.
    s.NormalizePoint = [](glm::vec2 p) { return p / ViewportSize(); };
    s.DeNormalizePoint = [](glm::vec2 p) { return p * ViewportSize(); };
    return s;
}
} // namespace

TextViewServices& TextViewServices::Get() {
    static TextViewServices s = MakeDefaults();
    return s;
}

void TextViewServices::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::Text
