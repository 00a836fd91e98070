#pragma once
// Trimming the MINI main layer from its preview strip: a handle fraction (of the layer's media
// length when the screen opened) becomes the layer's kept start or end, layers showing the same
// file share the placement, and keys keep their distance in media seconds from the kept start.
#include <memory>
#include <vector>

namespace Quorvel::Data {
class DataTimeLine;
class PKeyFrame;
} // namespace Quorvel::Data
namespace Quorvel::Logic {
class Node;
class NodeGroup;
} // namespace Quorvel::Logic

namespace Quorvel::MINI {

class MINITrim {
public:
    // `ori` is the main layer's placement when the strip opened (D0 its duration); `bar` the trim
    // bar's width as a fraction of the strip. Both return the fraction the handle was held at.
    static float TrimLeft(Logic::Node& node, const Data::DataTimeLine& ori, float l, float bar, Logic::NodeGroup* root);
    static float TrimRight(Logic::Node& node, const Data::DataTimeLine& ori, float r, float bar,
                           Logic::NodeGroup* root);
    // Keys moved so each keeps its media-seconds distance from the layer's start point.
    static void KeepKeyFrameTime(const std::vector<std::shared_ptr<Data::PKeyFrame>>& keys,
                                 const std::vector<std::shared_ptr<Data::PKeyFrame>>& oriKeys,
                                 const Data::DataTimeLine& ori, const Data::DataTimeLine& now);
};

} // namespace Quorvel::MINI
