#pragma once
// Places the glyphs of a text for the extruded-text builder: lines, alignment, offset curves and
// circular placement give every visible glyph a position and rotation in the text's local space.
#include "props/text/extrudo/ExtrudoLayoutParameter.h"
#include "props/text/extrudo/IExtrudoFont.h"
#include "props/text/extrudo/TransForQV.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class SceneObject;
}

namespace Halvane::Extrudo {

class ExtrudoLayouter {
public:
    // `root` is used only by the scene form of Layout and may be null otherwise.
    ExtrudoLayouter(Engine::SceneObject* root, std::shared_ptr<const ExtrudoLayoutParameter> layout, float depth);

    // (width, height) of one line in layout units.
    glm::vec2 CalculateLineSize(const std::u16string& line, const IExtrudoFont& font) const;

    // Appends one record per visible glyph; with layoutOnly the k-th visible glyph moves the k-th
    // existing record instead (a list shorter than the layout is filled as far as it goes).
    void Layout(const std::u16string& text, std::vector<TransForQV>& glyphs, const IExtrudoFont& font,
                bool layoutOnly) const;
    // The same layout on child scene objects of the root, named like the records.
    void Layout(const std::u16string& text, std::vector<Engine::SceneObject*>& glyphs, const IExtrudoFont& font,
                bool layoutOnly) const;

    // The lines of `text`: "\n", "\r\n" and "\r" end a line, a NUL ends the text, and a break at
    // the very end adds no empty line.
    static std::vector<std::u16string> SplitLines(const std::u16string& text);

private:
    using Place = std::function<bool(size_t k, const std::u16string& name, const glm::vec3& pos, const glm::quat& rot)>;
    void run(const std::u16string& text, const IExtrudoFont& font, const Place& place) const;

    Engine::SceneObject* root_;
    std::shared_ptr<const ExtrudoLayoutParameter> layout_;
    float depth_;
};

} // namespace Halvane::Extrudo
