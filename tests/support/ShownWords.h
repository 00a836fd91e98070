#pragma once
// What a screen shows in words: the texts of the labels shown below an object, and those of them
// that are no words a user should read (a text key, or a name kept for the program's own use).
#include "engine/scene/SceneObject.h"
#include "engine/ui/Label.h"

#include <string>
#include <vector>

namespace QvTest {

// The non-empty texts of the active labels below `root` (`root` included).
inline std::vector<std::string> ShownTexts(const Engine::SceneObject* root) {
    std::vector<std::string> texts;
    if (!root) return texts;
    for (const Engine::UI::Label* l : root->GetComponentsInChildren<Engine::UI::Label>())
        if (l && !l->Text().empty()) texts.push_back(l->Text());
    return texts;
}

// The shown texts that are a key ("_something") or a placeholder name, joined for a message.
inline std::string TextsNotInWords(const Engine::SceneObject* root) {
    std::string out;
    for (const std::string& t : ShownTexts(root))
        if ((t.size() > 1 && t[0] == '_') || t == "Dummy" || t.find("Dummy/") != std::string::npos)
            out += " \"" + t + "\"";
    return out;
}

} // namespace QvTest
