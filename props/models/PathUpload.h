#pragma once
// Uploads a Bezier path as shader arrays of cubic segments (the saber stroke and the path
// mirror): "_path_p0s" and "_path_p1s", 100 entries each, segment i as (start, first control)
// and (end, second control); "_path_seg_count" (at most 99; -1 for an open path without
// points); the path's own "_shape_center", "_shape_rotation" and "_shape_scale".
#include "engine/gpu/CommandBuffer.h"

#include <glm/vec4.hpp>

#include <vector>

namespace Quorvel::Data {
class DataTransform;
class NData;
class PPath;
} // namespace Quorvel::Data

namespace Quorvel::Models {

struct PathSegments {
    static constexpr int kEntries = 100;
    static constexpr int kMaxSegments = 99;
    int count = 0;
    std::vector<glm::vec4> p0s, p1s;
};

class PathUpload {
public:
    // The segments of `path` at time `t` (its points' own values at that time).
    static PathSegments Segments(Data::PPath& path, float t);
    static void SetShader(Data::PPath* path, float t, Engine::CommandBuffer& cmd);
    // What every path prop sets after its own globals: "_viewport_ratio" (1, fy / fx) of the
    // layer's viewport fix, each parameter's own global, "_cur_time" (project time) and the
    // upload of its "_shape_path".
    static void SetPropShader(Data::NData& prop, const Data::DataTransform* transform,
                              const Engine::RenderTargetIdentifier& source, Engine::CommandBuffer& cmd);
};

} // namespace Quorvel::Models
