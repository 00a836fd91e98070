#pragma once
// The records a text layout produces: per character, word and line, and per sub-mesh (one per
// atlas page) the quad vertices that modifiers may rewrite in place before an upload.
#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>

#include <cstdint>
#include <vector>

namespace Engine {

enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3 }; // always vertically centred
enum class TextFontStyle { Normal = 0, Bold = 1, Italic = 2, Underline = 3, Strikethrough = 4 };

struct TextCharacterInfo {
    char32_t character = 0;
    bool isVisible = false;
    int index = 0;                  // position of the character (code point) in the source text
    int materialReferenceIndex = 0; // sub-mesh (atlas page)
    int vertexIndex = 0;            // first of its 4 vertices (BL, TL, TR, BR); may lie past the arrays when invisible
    int lineNumber = 0;
    float origin = 0;   // pen position on the baseline
    float xAdvance = 0; // pen position after the character
    float baseLine = 0;
    float ascender = 0, descender = 0;
    glm::vec3 bottomLeft{0.0f}, topRight{0.0f}; // the glyph's box without padding
};

struct TextWordInfo {
    int firstCharacterIndex = 0;
    int lastCharacterIndex = 0;
    int characterCount = 0;
};

struct TextLineInfo {
    int firstCharacterIndex = 0;
    int lastCharacterIndex = 0;
    int characterCount = 0;
    int visibleCharacterCount = 0;
    float width = 0; // without trailing spaces
    float baseline = 0;
    float ascender = 0, descender = 0;
};

struct TextMeshInfo {
    std::vector<glm::vec3> vertices;
    std::vector<glm::u8vec4> colors32;
    std::vector<glm::vec2> uvs0; // atlas coordinates
    std::vector<glm::vec2> uvs2; // x: world units per atlas pixel, y: 1 when bold
    std::vector<std::uint32_t> triangles;
    int VertexCount() const { return static_cast<int>(vertices.size()); }
};

struct TextInfo {
    int characterCount = 0;
    std::vector<TextCharacterInfo> characterInfo;
    std::vector<TextWordInfo> wordInfo;
    std::vector<TextLineInfo> lineInfo;
    std::vector<TextMeshInfo> meshInfo;

    void Clear() { *this = TextInfo{}; }
    // The sub-mesh and first vertex of character `i` when its whole quad lies inside the arrays.
    TextMeshInfo* Quad(int i, int& firstVertex);
};

} // namespace Engine
