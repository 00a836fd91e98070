#pragma once
// A shader with its own property values and keywords. Copying a material copies its values (per-layer
// copies of a template); a command buffer snapshots the material when it records a draw, so later
// changes do not reach draws already recorded.
#include "engine/gpu/Shader.h"
#include "engine/gpu/ShaderProperty.h"

#include <memory>
#include <set>
#include <string>

namespace Engine {

class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader);
    // The material of the named shader (Shader::Find: a missing file gives a copying fallback).
    static std::shared_ptr<Material> Create(const std::string& shaderName);
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    const std::shared_ptr<Shader>& GetShader() const { return shader_; }
    void SetShader(std::shared_ptr<Shader> shader) { shader_ = std::move(shader); }
    const std::string& Name() const;
    int PassCount() const { return shader_ ? shader_->PassCount() : 0; }

    void SetFloat(const std::string& n, float v) { props_.Set(n, v); }
    void SetInt(const std::string& n, int v) { props_.Set(n, v); }
    void SetVector(const std::string& n, const glm::vec4& v) { props_.Set(n, v); }
    void SetColor(const std::string& n, const glm::vec4& v) { props_.Set(n, v); }
    void SetMatrix(const std::string& n, const glm::mat4& v) { props_.Set(n, v); }
    void SetTexture(const std::string& n, std::shared_ptr<Texture> t) { props_.Set(n, std::move(t)); }
    void SetFloatArray(const std::string& n, std::vector<float> v) { props_.Set(n, std::move(v)); }
    void SetVectorArray(const std::string& n, std::vector<glm::vec4> v) { props_.Set(n, std::move(v)); }
    void SetBuffer(const std::string& n, std::shared_ptr<ComputeBuffer> b) { props_.Set(n, std::move(b)); }

    float GetFloat(const std::string& n, float def = 0.0f) const { return props_.GetFloat(n, def); }
    int GetInt(const std::string& n, int def = 0) const { return props_.GetInt(n, def); }
    glm::vec4 GetVector(const std::string& n, glm::vec4 def = glm::vec4(0.0f)) const {
        return props_.GetVector(n, def);
    }
    std::shared_ptr<Texture> GetTexture(const std::string& n) const { return props_.GetTexture(n); }
    bool HasProperty(const std::string& n) const { return props_.Has(n); }
    const PropertyBlock& Properties() const { return props_; }
    PropertyBlock& Properties() { return props_; }

    void EnableKeyword(const std::string& k) { keywords_.insert(k); }
    void DisableKeyword(const std::string& k) { keywords_.erase(k); }
    bool IsKeywordEnabled(const std::string& k) const { return keywords_.count(k) != 0; }
    const std::set<std::string>& Keywords() const { return keywords_; }

private:
    std::shared_ptr<Shader> shader_;
    PropertyBlock props_;
    std::set<std::string> keywords_;
};

} // namespace Engine
