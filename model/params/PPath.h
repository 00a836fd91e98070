#pragma once
// A Bezier path: anchors, control offsets, handle kinds, an animatable closed switch and the
// path's own centre, scale and rotation. Segment i runs from anchor i to anchor i + 1; its
// first control point is anchor i plus P1s[i], its second anchor i + 1 plus P2s[i].
#include "model/params/SetParam.h"

#include <glm/vec2.hpp>

namespace Quorvel::Data {

class PBool;
class PFloat;
class PEnum;

class PPath : public SetParam {
    QV_SERIAL_CLASS(PPath)
    PPath();
    PPath(std::string name, NData* prop);

    std::shared_ptr<PList> HandleTypes;
    std::shared_ptr<PList> P0s;
    std::shared_ptr<PList> P1s;
    std::shared_ptr<PList> P2s;
    std::shared_ptr<PBool> Closed;
    bool PathExpanded = false;
    bool CanPathTransform = true;
    std::shared_ptr<PVector2> center_;
    std::shared_ptr<PFloat> rotation_;
    std::shared_ptr<PFloat> scale_;

    // The path's own transform, else the prop's "_shape_center" (then under "transform_/" and
    // "_path_transform/"); null when none exists.
    PVector2* Center() const;
    PFloat* Rotation() const;
    PFloat* Scale() const;

    glm::vec2 GetCenter(float time);
    void MakeSquare();
    void MakeCircle();
    // Appends one anchor with its two control offsets and its handle kind.
    void AddPoint(glm::vec2 anchor, glm::vec2 cp0, glm::vec2 cp1, int handleType);

    std::vector<PList*> PointLists() const override;
    std::vector<std::shared_ptr<PKeyFrame>> GetKeyFrames(bool deep) override;
    void OnFixRef(NData* prop) override;
    std::shared_ptr<BaseParam> CreateInstanceForClone() const override;
    void AssignTo(BaseParam& ret) const override;
    void Reset() override;

private:
    template <class T>
    T* Lookup(const std::shared_ptr<T>& own, const char* key) const;
};

} // namespace Quorvel::Data
