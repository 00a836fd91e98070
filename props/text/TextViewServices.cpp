#include "props/text/TextViewServices.h"

#include "engine/log/Log.h"
#include "model/nodes/NodeServices.h"

namespace Quorvel::Text {

namespace {
TextViewServices MakeDefaults() {
    TextViewServices s;
    // The shell shows the overlay's information dialog; without it the notice goes to the log.
    s.ShowInfo = [](const std::string& title, const std::string& text, const std::string&) {
        Engine::Log::Info(title + ": " + text);
    };
    s.HasVisibleRow = [](const Data::NData&) { return false; };
    s.ShowWarning = [](const Data::NData&, const std::string&, float, int) {};
    return s;
}
} // namespace

TextViewServices& TextViewServices::Get() {
    static TextViewServices s = MakeDefaults();
    return s;
}

void TextViewServices::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::Text
