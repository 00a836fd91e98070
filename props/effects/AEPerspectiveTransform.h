#pragma once
// Perspective transform: maps the layer onto the quadrilateral of the corners "point0" .. "point3"
// through a homography; the shader maps output positions back with the inverse.
#include "props/effects/AssetEffect.h"

#include <array>

namespace Quorvel::Data {
class DataEffect;
}

namespace Quorvel::AE {

class AEPerspectiveTransform : public AssetEffect {
public:
    using Mat3 = std::array<float, 9>; // row by row

    void Init(Data::NData* data) override;
    void Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                const Engine::RenderTargetIdentifier& target, bool preview) override;

    // H maps the unit square to the corners: (0,0) to point0, (1,0) to point2, (0,1) to point1,
    // (1,1) to point3. Corners with no homography (three on one line) give the zero matrix, which
    // the shader draws as nothing.
    Mat3 CalcHomographyMatrix() const;
    // The adjugate of H times its determinant: a positive multiple of the inverse.
    static Mat3 CalcInverseMatrix(const Mat3& h);

private:
    Data::DataEffect* de_ = nullptr;
};

} // namespace Quorvel::AE
