#pragma once
// Parameter descriptors authored with effect assets and 3D model views, and their conversion
// into a new prop's live parameters.
#include "engine/serial/Serializer.h"
#include "model/params/Color.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Quorvel::Data {

class BaseParam;
class NData;

enum class EParam : int {
    Float = 0,
    Vector2 = 1,
    Vector3 = 2,
    Color = 3,
    Enum = 4,
    TexPicker = 5,
    Int = 6,
    Bool = 7,
    Camera = 8,
    Emitter = 9,
    Particle = 10,
    MotionBlur = 11,
    TexTransform = 12,
    Path = 13,
    Transform = 14,
    CustomMaterial = 15,
    Trans3D = 16,
    ParticleNoise = 17
};

class AEParam;
using AEParamList = std::vector<std::shared_ptr<AEParam>>;

class AEParam : public Engine::Serial::Object {
    QV_SERIAL_CLASS(AEParam)
    std::string Name;
    std::string Group;
    EParam Type = EParam::Float;
    float Float = 0;
    glm::vec2 Vec2{0, 0};
    glm::vec3 Vec3{0, 0, 0};
    Data::Color Color;
    float FloatMin = 0;
    float FloatMax = 0;
    glm::vec2 Vec2Min{0, 0};
    glm::vec2 Vec2Max{0, 0};
    glm::vec3 Vec3Min{0, 0, 0};
    glm::vec3 Vec3Max{0, 0, 0};
    std::string ExtraAsset;
    bool GroupEnableByMe = false;
    bool Clamp = false;
    bool CanSync = false;
    bool IsRange = false;
    bool AboveZero = false;
    float Cycle = -1;
    bool PickSourceOnly = false;
    std::vector<std::string> Enums;
    std::string VisibilityDependEnumName;
    std::vector<int> VisibilityDependEnumIndexs;

    // Fills the new prop's (empty) parameters from the list: ungrouped parameters in list
    // order, then one section per group in order of first appearance. Two parameters under one
    // key are refused: the later one is dropped, logged, and the result is false.
    static bool ToProp(const AEParamList& parList, NData& prop);
    // The one parameter or section this descriptor describes; null for an unknown type.
    std::shared_ptr<BaseParam> ToParam(NData& prop) const;
};

} // namespace Quorvel::Data
