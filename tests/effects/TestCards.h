#pragma once
// Test cards and read-outs for the effect-class tests: the four-colour gradient card, the value
// of a shader global after a draw, and picture comparisons.
#include "support/BuildPaths.h"
#include "EffectFixture.h"

#include "engine/gpu/Globals.h"
#include "model/params/GroupParam.h"
#include "model/params/PFloat.h"

#include <cstdlib>
#include <fstream>
#include <variant>

namespace QvTest {

using QvTest::ExpectPixelNear;

// Red top left, yellow top right, blue bottom left, green bottom right; the effect at `path` on
// top unless it is empty.
inline std::shared_ptr<NodeFill> GradientCard(NodeGroup& parent, const std::string& path = "",
                                              std::shared_ptr<DataEffect>* effect = nullptr) {
    auto n = Node::New<NodeFill>("_Fill/_Pattern/_4ColorGradient", Quorvel::Data::Color(0, 0, 0, 1));
    parent.AddChild(n);
    if (!path.empty()) {
        auto e = std::make_shared<DataEffect>(path, n.get());
        n->Props->push_back(e);
        if (effect) *effect = e;
    }
    return n;
}

template <class T>
T GlobalValue(const std::string& name) {
    const auto* v = Engine::Globals::Properties().Find(name);
    if (!v || !std::holds_alternative<T>(*v)) {
        ADD_FAILURE() << "no global " << name << " of that type";
        return T{};
    }
    return std::get<T>(*v);
}
inline bool HasGlobal(const std::string& name) { return Engine::Globals::Properties().Has(name); }

// The largest channel difference between two pictures of the same size.
inline int MaxDiff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int m = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) m = std::max(m, std::abs(int(a[i]) - int(b[i])));
    return m;
}

inline void SetVec2(DataEffect& e, const std::string& key, glm::vec2 v) {
    auto p = e.Get<Quorvel::Data::PVector2>(key);
    ASSERT_NE(p, nullptr) << key;
    p->X()->Set(v.x, false);
    p->Y()->Set(v.y, false);
}
inline void SetValue(DataEffect& e, const std::string& key, float v) {
    auto p = e.Get<Quorvel::Data::AnimParam>(key);
    ASSERT_NE(p, nullptr) << key;
    p->Set(v, false);
}

// The shipped asset file at an effect path, as text (for temporary resource folders).
inline std::string ShippedAsset(const std::string& path) {
    std::ifstream in(fs::path(QvTest::ResourceDir()) / "effects" / (path + ".json"), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace QvTest
