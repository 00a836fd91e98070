#pragma once
// The global shader properties and keywords: a uniform not set on the material comes from here.
// Immediate setters write at once; command buffers write here when they execute.
#include "engine/gpu/ShaderProperty.h"

#include <set>
#include <string>

namespace Engine {

class Globals {
public:
    static PropertyBlock& Properties();
    static void SetFloat(const std::string& name, float v) { Properties().Set(name, v); }
    static void SetInt(const std::string& name, int v) { Properties().Set(name, v); }
    static void SetVector(const std::string& name, const glm::vec4& v) { Properties().Set(name, v); }
    static void SetColor(const std::string& name, const glm::vec4& v) { Properties().Set(name, v); }
    static void SetMatrix(const std::string& name, const glm::mat4& v) { Properties().Set(name, v); }
    static void SetTexture(const std::string& name, std::shared_ptr<Texture> t) {
        Properties().Set(name, std::move(t));
    }
    static void SetFloatArray(const std::string& name, std::vector<float> v) { Properties().Set(name, std::move(v)); }
    static void SetVectorArray(const std::string& name, std::vector<glm::vec4> v) {
        Properties().Set(name, std::move(v));
    }
    static void SetBuffer(const std::string& name, std::shared_ptr<ComputeBuffer> b) {
        Properties().Set(name, std::move(b));
    }

    static std::set<std::string>& Keywords();
    static void EnableKeyword(const std::string& k) { Keywords().insert(k); }
    static void DisableKeyword(const std::string& k) { Keywords().erase(k); }
    // Drops everything (tests; the end of a context).
    static void Reset();
};

} // namespace Engine
