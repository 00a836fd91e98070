#pragma once
// Snapshots of the parts of the tree that structural operations change, restored exactly on
// undo and redo: a parent's child list, a layer's prop list and selected prop, time lines with
// key times, and the project's label-colour counter. Child lists change under the tree lock.
#include <memory>
#include <vector>

namespace Quorvel::Logic {
class Node;
}
namespace Quorvel::Data {
class NData;
class DataTimeLine;
class PKeyFrame;
} // namespace Quorvel::Data

namespace Quorvel::Ops {

using NodePtr = std::shared_ptr<Logic::Node>;
using PropPtr = std::shared_ptr<Data::NData>;

struct ChildListState {
    NodePtr parent;
    std::vector<NodePtr> children;

    static ChildListState Take(const NodePtr& parent);
    void Restore() const;
};

struct PropListState {
    NodePtr node;
    std::vector<PropPtr> props;
    int selected = 0;

    static PropListState Take(const NodePtr& node);
    // Props that leave are told they were removed, props that come back that they were added.
    void Restore() const;
};

// A key's timing and shape, caches included (they are stored in the project file too).
struct KeyValues {
    float x = 0, y = 0;
    float cp[6] = {0, 0, 0, 0, 0, 0};
    int handle = 0, interpolation = 0, ease = 0;
    float lastSampleTime = 0, lastPosTime = 0, time = 0;
    static KeyValues Of(const Data::PKeyFrame& k);
    void To(Data::PKeyFrame& k) const;
    // The same key: time, value, curve and handles (the sampling caches aside).
    bool SameKey(const KeyValues& o) const;
};

struct TimeState {
    std::vector<std::pair<std::shared_ptr<Data::DataTimeLine>, std::shared_ptr<Data::DataTimeLine>>> lines;
    std::vector<std::pair<std::shared_ptr<Data::PKeyFrame>, KeyValues>> keys;

    // Every time line under the layers and the times of their keys.
    static TimeState Take(const std::vector<NodePtr>& nodes);
    void Restore() const;
};

// The project setting's NodeColorIndex (new layers draw their label colour from it).
struct ColorState {
    int index = 0;
    bool valid = false;
    static ColorState Take();
    void Restore() const;
};

// Changes a child list under the tree lock.
void RemoveChild(const NodePtr& parent, const NodePtr& child);
void InsertChildAt(const NodePtr& parent, const NodePtr& child, int index);

} // namespace Quorvel::Ops
