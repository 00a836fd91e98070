#pragma once
// Debugging aids of the extruded-text builder: a sphere marker that draws nothing, and a reader
// of a glyph outline that draws it as debug lines while writing a text trace.
#include "engine/scene/Component.h"
#include "props/text/extrudo/GlyphPath.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace Halvane::Extrudo::DebugUtilities {

class DebugUtilities : public Engine::Behaviour {
public:
    float SphereRadius = 1.0f;
    void DrawSphere(const glm::vec3&) const {}
};

struct DebugLine {
    glm::vec3 From{0.0f}, To{0.0f};
    glm::vec4 Color{1.0f};
    float Duration = 0.0f;
};

class GlyphContourPointsDrawer {
public:
    static constexpr float DEBUG_DURATION = 30.0f;

    void BeginRead(int contourCount);
    void MoveTo(float x0, float y0);
    void LineTo(float x1, float y1);
    void Curve3(float x1, float y1, float x2, float y2);
    void Curve4(float x1, float y1, float x2, float y2, float x3, float y3);
    void CloseContour();
    // Logs the trace.
    void EndRead();
    // Feeds a whole outline through the steps above, from BeginRead to EndRead.
    void Read(const GlyphPath& path);

    const std::vector<DebugLine>& Lines() const { return lines_; }
    const std::string& Trace() const { return trace_; }

private:
    void step(const char* name, const glm::vec3& to, const glm::vec4& color);

    glm::vec3 prev_{0.0f};
    std::string trace_;
    std::vector<DebugLine> lines_;
};

} // namespace Halvane::Extrudo::DebugUtilities
