#include "core/StringTable/LOCText.h"

#include "core/StringTable/StringTable.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Label.h"

namespace Quorvel {

void LOCText::Awake() {
    if (!Text) Text = Owner()->GetComponent<Engine::UI::Label>();
}

void LOCText::RefreshFont() {
    if (LOCKey.empty() || !Text) return;
    const std::string value = StringTable::GetString(LOCKey);
    if (value.empty()) return;
    locValue_ = value;
    Text->SetText(value);
}

} // namespace Quorvel
