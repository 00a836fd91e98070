#pragma once
// The persisted record of a region track: the motions frame to frame, the two coordinate spaces
// (canvas UV of the layer and the pixels of the tracking frames) and the start of the track.
// Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "model/tracking/DataMotion.h"

namespace Engine {
class CommandBuffer;
}

namespace Quorvel::Logic {
class NodeBase;
}

namespace Quorvel::Data {

class PVector2;

class DataTracking : public Engine::Serial::Object {
    QV_SERIAL_CLASS(DataTracking)
    DataTracking() = default;

    Logic::NodeBase* Node = nullptr; // not stored; the owner sets it
    float CurTrackingTime = 0.0f;
    glm::vec2 StartPos{0.0f};
    glm::vec2 StartPathPos{0.0f};
    std::string ShapeType;
    std::vector<std::shared_ptr<DataMotion>> Motion;
    glm::vec2 AssetSize{0.0f};
    glm::vec2 NormSize{0.0f};
    std::int32_t AssetRotation = 0;

    bool Empty() const { return Motion.empty(); }
    // While a track runs, the time of the frame being tracked; else the layer's current time.
    float Time() const;

    // Sets the owning layer and turns motions of the earlier canvas-space format into parameters.
    void Attach(Logic::NodeBase* node);
    void Add(std::shared_ptr<DataMotion> m) { Motion.push_back(std::move(m)); }
    void Clear() { Motion.clear(); }
    // Drops the motions after `time` (keep: a motion within 0.0001 s of it stays).
    void RemoveAfter(float time, bool keep);

    glm::vec2 GetStartCenter() const;
    // The tracked centre; without motions the parameter's value now ((0.5, 0.5) without one).
    glm::vec2 GetCenter(PVector2* center) const;
    // A point moved by the motions up to Time, or by the motions 0..index whatever their times.
    glm::vec2 ApplyTo(glm::vec2 pos) const;
    glm::vec2 ApplyTo(float x, float y) const { return ApplyTo(glm::vec2(x, y)); }
    glm::vec2 ApplyTo(glm::vec2 pos, int index) const;
    // A canvas tool moved the tracked centre: from now on the track carries it to v.
    void SetCenter(PVector2& center, glm::vec2 v);

    glm::vec2 ToTexSpace(glm::vec2 uv) const;
    glm::vec2 ToUVSpace(glm::vec2 pos) const;
    // The first two rows of the inverse of the accumulated motion up to Time (a motion replaced by
    // the mean of its neighbours with smooth), as the warp passes take it.
    std::array<float, 6> GetCurWarp(bool smooth) const;

    std::shared_ptr<DataTracking> Clone() const;

private:
    glm::vec2 Apply(glm::vec2 pos, int last, bool byTime) const;
    glm::vec2 Size() const;
};

// What a warping pass receives for a record: no warp without one or without motion, else the
// record's sizes, rotation and its warp now (smoothed or as recorded).
struct MotionWarp {
    bool on = false;
    glm::vec4 assetSize{0.0f};
    glm::vec4 normSize{0.0f};
    std::int32_t rotation = 0;
    std::array<float, 6> params{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};

    static MotionWarp Of(const DataTracking* record, bool smooth);
    // "_do_motion_warp" and, when on, "_asset_size", "_norm_size", "_asset_rotation", "_warp_params".
    void Bind(Engine::CommandBuffer& cmd) const;
};

} // namespace Quorvel::Data
