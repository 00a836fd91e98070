/*
 * Turns a layer's drawn picture into new layers. Defaults hands out two converters, and both start
 * from Trace, which brings the layer's target up to date, reads it back and outlines it. The saber
 * path gives each curve to a new node together with the picture's size, while the shape path first
 * reduces it to a short polygon in canvas fractions. Both return an empty list and log a warning
 * when no layer came out.
 */
#include "props/shapes/LayerConverters.h"

#include "engine/gpu/GfxContext.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/log/Log.h"
#include "model/nodes/DataTimeLine.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "props/mesh/QVBpath.h"
#include "model/params/PEnum.h"
#include "model/params/PPath.h"
#include "props/shapes/DataShape.h"
#include "props/shapes/ShapeParamSet.h"
#include "render/tasks/OwedPictures/OwedPictures.h"

#include <algorithm>

namespace Quorvel::Shapes {

using Ops::EConvertType;
using Ops::NodePtr;
using Ops::OPNodeConvert;

namespace {
constexpr float kPolygonType = 2.0f; // "_Polygon" of the shape types: the outline's points
// SetPolygonShader sets nothing for a longer list, so an outline over this limit must be thinned
// here.
constexpr size_t kMaxPoints = size_t(Shapes::ShapeParamSet::kMaxPolyPoints);

// The outline as at most kMaxPoints pixel points: its vertices when it has few, else points at
// even steps along it.
std::vector<glm::vec2> PolygonOf(const Native::QVBpath::Curve& curve) {
    std::vector<glm::vec2> points;
    for (const auto& s : curve.segments) {
        // A corner segment gives its corner point and its end, a smooth one only its end. Four
        // corner segments make 8 points.
        if (s.Corner) points.emplace_back(s.C[1]);
        points.emplace_back(s.C[2]);
    }
    if (points.size() <= kMaxPoints) return points;
    double length = 0.0;
    for (size_t i = 0; i < points.size(); ++i) length += glm::length(points[(i + 1) % points.size()] - points[i]);
    // A vertex perimeter of 1900 pixels gives a step of 1900 / 19 = 100. Curved parts are longer
    // than the chords summed here, so more than 20 samples can come back and the surplus is cut
    // off the end.
    points = curve.SamplePoints(std::max(1.0f, float(length / double(kMaxPoints - 1))));
    if (points.size() > kMaxPoints) points.resize(kMaxPoints);
    return points;
}
} // namespace

std::map<EConvertType, OPNodeConvert::Converter> LayerConverters::Defaults() {
    return {{EConvertType::Path, &LayerConverters::ToShapes}, {EConvertType::Saber, &LayerConverters::ToSabers}};
}

std::vector<Native::QVBpath::Curve> LayerConverters::Trace(Logic::Node& source, int& w, int& h) {
    w = h = 0;
    if (!source.RT || !Engine::GfxContext::Current()) return {};
    Renderer::OwedPictures::DrawOwnTarget(source); // the editor keeps only the current layer's
    w = source.RT->Desc().width;
    h = source.RT->Desc().height;
    const std::vector<std::uint8_t> pixels = source.RT->ReadRGBA8();
    // Past this check both sizes are above zero, which the division in ToShapes relies on.
    if (w <= 0 || h <= 0 || pixels.size() != size_t(w) * size_t(h) * 4) return {};
    // Rows bottom first, as the canvas counts: a traced point over the target's size is a
    // normalised canvas point.
    return Native::QVBpath::GenerateOutline(pixels.data(), w, h, 4, 2, 4, 1.0, 1, 0.2);
}

std::vector<NodePtr> LayerConverters::ToSabers(Logic::Node& source) {
    std::vector<NodePtr> made;
    int w = 0, h = 0;
    for (const auto& curve : Trace(source, w, h)) {
        if (curve.segments.empty()) continue;
        auto saber = Logic::Node::New<Logic::NodeSaber>(curve.ToPPath(nullptr, w, h));
        if (!saber->Data) break; // no saber prop in this build
        if (source.TimeLine) source.TimeLine->AssignTo(*saber->TimeLine);
        made.push_back(saber);
    }
    if (made.empty()) Engine::Log::Warning("convert to sabers: nothing to trace in " + source.Name);
    return made;
}

std::vector<NodePtr> LayerConverters::ToShapes(Logic::Node& source) {
    std::vector<NodePtr> made;
    int w = 0, h = 0;
    for (const auto& curve : Trace(source, w, h)) {
        if (curve.sign != '+') continue; // holes have no shape of their own
        const auto outline = PolygonOf(curve);
        // Fewer than three points enclose no area.
        if (outline.size() < 3) continue;
        std::vector<glm::vec2> normalised;
        // In a picture 1920 wide, x = 480 becomes 0.25.
        for (const auto& q : outline) normalised.emplace_back(q.x / float(w), q.y / float(h));
        auto shape = Logic::Node::New<Logic::NodeShape>(Logic::NodeShape::EType::Polygon);
        auto it = std::find_if(shape->Props->begin(), shape->Props->end(),
                               [](const auto& prop) { return dynamic_cast<Data::DataShape*>(prop.get()); });
        const auto prop = std::make_shared<Data::DataShape>(shape.get(), normalised);
        if (auto type = prop->Get<Data::PEnum>("_shape_type")) type->Set(kPolygonType, false);
        // Replacing the node's own shape prop in place keeps its position among the props. Without
        // one, the new prop goes first, where a shape is drawn over a cleared image.
        if (it != shape->Props->end()) *it = prop;
        else shape->Props->insert(shape->Props->begin(), prop);
        if (source.TimeLine) source.TimeLine->AssignTo(*shape->TimeLine);
        made.push_back(shape);
    }
    if (made.empty()) Engine::Log::Warning("convert to shapes: nothing to trace in " + source.Name);
    return made;
}

} // namespace Quorvel::Shapes
