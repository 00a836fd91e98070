/*
 * Reduces rotation, scale and offset to two matrices, one for the main noise and one for the sub
 * noise, and leaves the drawing to a single blit with the asset's material. Render reads the
 * values afresh from the effect data that Init stores. The matrices travel as globals, so they
 * have to be recorded before the blit.
 */
#include "props/effects/AEFractalNoise.h"

#include "props/effects/AEParamRead.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Quorvel::AE {

void AEFractalNoise::Init(Data::NData* data) {
    AssetEffect::Init(data);
    de_ = dynamic_cast<Data::DataEffect*>(data);
}

glm::mat4 AEFractalNoise::NoiseTransform(float rotationDegrees, glm::vec2 scale, glm::vec2 offset) {
    const glm::mat4 t = glm::translate(glm::mat4(1.0f), glm::vec3(offset.x * 0.01f, offset.y * 0.01f, 0.0f));
    const glm::mat4 r = glm::rotate(glm::mat4(1.0f), rotationDegrees * 3.14159265f / 180.0f,
                                    glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / scale.x, 1.0f / scale.y, 1.0f));
    // Read right to left: a coordinate is scaled, then turned, then shifted, so the offset is
    // neither scaled nor turned. With scale 2, rotation 90 and offset (50, 0), the point (1, 0)
    // becomes (0.5, 0), (0, 0.5) and finally (0.5, 0.5).
    return t * r * s;
}

void AEFractalNoise::Render(Engine::CommandBuffer& cmd, const Engine::RenderTargetIdentifier& source,
                            const Engine::RenderTargetIdentifier& target, bool) {
    using namespace ParamRead;
    cmd.SetGlobalMatrix("_mat_transform", NoiseTransform(Float(de_, "_transform/_rotation"),
                                                         Vec2(de_, "_transform/_scale", glm::vec2(1.0f)),
                                                         Vec2(de_, "_transform/_offset_turbulence")));
    cmd.SetGlobalMatrix("_mat_transform_sub", NoiseTransform(Float(de_, "_sub_settings/_sub_rotation"),
                                                             Vec2(de_, "_sub_settings/_sub_scaling", glm::vec2(1.0f)),
                                                             Vec2(de_, "_sub_settings/_sub_offset")));
    cmd.SetGlobalMatrix("_mat_identity", glm::mat4(1.0f));
    cmd.Blit(source, target, Mat());
}

} // namespace Quorvel::AE
