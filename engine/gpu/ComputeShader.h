#pragma once
// Compute shaders: resources/compute/NAME.compute holds a shared prelude and one section per kernel:
//
//   #keywords A B
//   #common
//   ...shared GLSL...
//   #kernel Copy3DSlice 8 8 1      name and thread-group size; the kernel index is its order
//   ...void main() {...}
//
// Textures bind as samplers or images by the uniform's GLSL type (images need layout(binding=N,
// format)); buffers bind to the storage block of the same name (and its "<name>_Counter" block).
// Parameters: kernel textures/buffers, then the shader's own values, then the globals.
#include "engine/gpu/GLProgram.h"
#include "engine/gpu/ShaderProperty.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Engine {

class ComputeShader {
public:
    // Cached for the run; null (logged once) when the file is missing or does not parse.
    static std::shared_ptr<ComputeShader> Find(const std::string& name);
    static std::shared_ptr<ComputeShader> FromSource(const std::string& name, const std::string& text);
    static void ClearCache();
    // A copy with keywords and parameters of its own (its programs are compiled for it).
    std::shared_ptr<ComputeShader> Clone() const;

    const std::string& Name() const { return name_; }
    int KernelCount() const { return static_cast<int>(kernels_.size()); }
    const std::string& KernelName(int kernel) const { return kernels_.at(static_cast<size_t>(kernel)).name; }
    int FindKernel(const std::string& name) const; // -1 when absent (logged)
    bool HasKernel(const std::string& name) const;
    // False for an unknown kernel.
    bool GetKernelThreadGroupSizes(int kernel, unsigned& x, unsigned& y, unsigned& z) const;

    void SetFloat(const std::string& n, float v) { params_.Set(n, v); }
    void SetInt(const std::string& n, int v) { params_.Set(n, v); }
    void SetVector(const std::string& n, const glm::vec4& v) { params_.Set(n, v); }
    void SetMatrix(const std::string& n, const glm::mat4& v) { params_.Set(n, v); }
    void SetFloats(const std::string& n, std::vector<float> v) { params_.Set(n, std::move(v)); }
    void SetVectorArray(const std::string& n, std::vector<glm::vec4> v) { params_.Set(n, std::move(v)); }
    void SetTexture(int kernel, const std::string& n, std::shared_ptr<Texture> t);
    void SetBuffer(int kernel, const std::string& n, std::shared_ptr<ComputeBuffer> b);
    void EnableKeyword(const std::string& k) { keywords_.insert(k); }
    void DisableKeyword(const std::string& k) { keywords_.erase(k); }
    bool IsKeywordEnabled(const std::string& k) const { return keywords_.count(k) != 0; }

    // Runs the kernel now over groups x, y, z and waits for its writes to be visible.
    // Zero groups dispatch nothing. False when the kernel is unknown or does not compile.
    bool Dispatch(int kernel, int groupsX, int groupsY, int groupsZ);

    std::string KernelSource(int kernel, bool es, const std::set<std::string>& enabled) const;
    const std::vector<std::string>& Keywords() const { return declaredKeywords_; }

private:
    struct Kernel {
        std::string name;
        unsigned size[3] = {1, 1, 1};
        std::string code;
        PropertyBlock params;
    };
    ComputeShader() = default;
    bool Parse(const std::string& text, std::string& error);
    const GLProgram* Program(int kernel);

    std::string name_;
    std::string common_;
    std::vector<std::string> declaredKeywords_;
    std::vector<Kernel> kernels_;
    PropertyBlock params_;
    std::set<std::string> keywords_;
    std::map<std::string, std::shared_ptr<GLProgram>> programs_;
    std::set<std::string> failed_;
    unsigned programGeneration_ = 0;
};

} // namespace Engine
