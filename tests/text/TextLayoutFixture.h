#pragma once
// A layout made by hand for the modifier tests: one line of characters, each visible one a
// 1 x 2 quad (BL, TL, TR, BR) at x = 2i, all on sub-mesh 0, colours white, UVs numbered by quad.
#include "engine/textmesh/TextLayout.h"

#include <string>

namespace QvTest {

inline Engine::TextInfo MakeLayout(const std::u32string& text) {
    Engine::TextInfo info;
    info.characterCount = static_cast<int>(text.size());
    info.meshInfo.resize(1);
    auto& mesh = info.meshInfo[0];
    int word = -1;
    for (int i = 0; i < info.characterCount; ++i) {
        Engine::TextCharacterInfo c;
        c.character = text[static_cast<size_t>(i)];
        c.index = i;
        c.isVisible = c.character != U' ';
        c.vertexIndex = c.isVisible ? mesh.VertexCount() : 1000; // invisible: past the arrays
        if (c.isVisible) {
            const float x = 2.0f * static_cast<float>(i);
            for (glm::vec3 v :
                 {glm::vec3(x, 0, 0), glm::vec3(x, 2, 0), glm::vec3(x + 1, 2, 0), glm::vec3(x + 1, 0, 0)}) {
                mesh.vertices.push_back(v);
                mesh.colors32.emplace_back(255);
                mesh.uvs0.emplace_back(static_cast<float>(mesh.uvs0.size() / 4), 0.0f);
            }
            if (word < 0) info.wordInfo.push_back({i, i, 0}), word = 1;
            info.wordInfo.back().lastCharacterIndex = i;
        } else {
            word = -1;
        }
        info.characterInfo.push_back(c);
    }
    Engine::TextLineInfo line;
    line.firstCharacterIndex = 0;
    line.lastCharacterIndex = info.characterCount - 1;
    if (info.characterCount > 0) info.lineInfo.push_back(line);
    return info;
}

inline glm::vec3 QuadCentre(const Engine::TextInfo& info, int i) {
    const auto& c = info.characterInfo[static_cast<size_t>(i)];
    const auto& v = info.meshInfo[0].vertices;
    return (v[static_cast<size_t>(c.vertexIndex)] + v[static_cast<size_t>(c.vertexIndex + 2)]) * 0.5f;
}

} // namespace QvTest
