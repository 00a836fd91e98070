#pragma once
// Curve-prop tests: the pictures of the colour fixture drawn through a prop's ColorCurve pass.
#include "ColourFixture.h"

#include "props/colour/DataColorCurve.h"
#include "props/colour/DataHSLAdjust.h"
#include "props/colour/DataHSLCurve.h"
#include "render/RenderCommand.h"
#include "render/tasks/RTNode/RTNode.h"

namespace QvTest {

class CurveTest : public ColourTest {
protected:
    // The picture drawn through the prop's pass, one RGBA per pixel.
    std::vector<Rgba> Pass(const std::shared_ptr<Quorvel::Renderer::IRenderProperty>& prop,
                           const std::shared_ptr<Engine::Texture2D>& source) {
        auto pass = Quorvel::Renderer::RenderCommand::Create(prop->GetCommand(), prop);
        auto target = Engine::RenderTexture::Create(source->Width(), source->Height());
        Quorvel::Renderer::RenderManager::BeginRender();
        pass->Render(source, target);
        Quorvel::Renderer::RenderManager::EndRender();
        const auto bytes = target->ReadRGBA8();
        std::vector<Rgba> out;
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            out.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
        return out;
    }
    std::vector<Rgba> Pass(const std::shared_ptr<Quorvel::Renderer::IRenderProperty>& prop,
                           const std::vector<Rgba>& colours) {
        return Pass(prop, Picture(colours));
    }

    // Replaces a list's points ("point1", "point2", ...).
    static void SetPoints(Quorvel::Data::NData& prop, const std::string& key, const std::vector<glm::vec2>& points) {
        auto list = prop.Get<Quorvel::Data::PList>(key);
        ASSERT_TRUE(list) << key;
        list->List.clear();
        for (size_t i = 0; i < points.size(); ++i)
            list->Add(Quorvel::Data::ColourCurveProp::MakeUnitPoint("point" + std::to_string(i + 1), points[i], &prop));
    }

    // A pure hue (full saturation and value) at a fraction of a turn.
    static Rgba Hue(float h, int value = 255) {
        float k[3];
        for (int c = 0; c < 3; ++c) {
            const float n = std::fmod(h + (c == 0 ? 0.0f : c == 1 ? 2.0f / 3.0f : 1.0f / 3.0f), 1.0f);
            k[c] = std::clamp(std::abs(n * 6.0f - 3.0f) - 1.0f, 0.0f, 1.0f);
        }
        return {int(std::lround(k[0] * value)), int(std::lround(k[1] * value)), int(std::lround(k[2] * value)), 255};
    }
    static int Spread(const Rgba& p) { return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}); }
};

} // namespace QvTest
