#include "engine/gpu/ShaderProperty.h"

#include "engine/gpu/ComputeBuffer.h"
#include "engine/gpu/Texture.h"

#include <sstream>

namespace Engine {

float PropertyBlock::GetFloat(const std::string& name, float def) const {
    const PropertyValue* v = Find(name);
    if (!v) return def;
    if (auto f = std::get_if<float>(v)) return *f;
    if (auto i = std::get_if<int>(v)) return static_cast<float>(*i);
    if (auto x = std::get_if<glm::vec4>(v)) return x->x;
    return def;
}

int PropertyBlock::GetInt(const std::string& name, int def) const {
    const PropertyValue* v = Find(name);
    if (!v) return def;
    if (auto i = std::get_if<int>(v)) return *i;
    if (auto f = std::get_if<float>(v)) return static_cast<int>(*f);
    return def;
}

glm::vec4 PropertyBlock::GetVector(const std::string& name, glm::vec4 def) const {
    const PropertyValue* v = Find(name);
    if (!v) return def;
    if (auto x = std::get_if<glm::vec4>(v)) return *x;
    return def;
}

std::shared_ptr<Texture> PropertyBlock::GetTexture(const std::string& name) const {
    const PropertyValue* v = Find(name);
    if (!v) return nullptr;
    if (auto t = std::get_if<std::shared_ptr<Texture>>(v)) return *t;
    return nullptr;
}

std::string Describe(const PropertyValue& value) {
    std::ostringstream s;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, float>) s << v;
            else if constexpr (std::is_same_v<T, int>) s << "int " << v;
            else if constexpr (std::is_same_v<T, glm::vec4>)
                s << "(" << v.x << "," << v.y << "," << v.z << "," << v.w << ")";
            else if constexpr (std::is_same_v<T, glm::mat4>) s << "mat4";
            else if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>) s << "tex:" << (v ? v->Label() : "none");
            else if constexpr (std::is_same_v<T, std::vector<float>>) s << "float[" << v.size() << "]";
            else if constexpr (std::is_same_v<T, std::vector<glm::vec4>>) s << "vec4[" << v.size() << "]";
            else s << "buffer[" << (v ? v->Count() : 0) << "]";
        },
        value);
    return s.str();
}

} // namespace Engine
