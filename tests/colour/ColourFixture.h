/*
 * Turns lists of 8-bit colours into graded results that tests can compare. A list becomes a
 * texture one pixel high, is rendered through a prop into a target of the same size between
 * BeginRender and EndRender, and is read back as a list in the same order. Parameter helpers
 * change the prop before that render, looking parameters up by a slash-separated path. Editor and
 * colour hooks are shared state, so the fixture resets them both before and after a test. Errors
 * are gathered separately, by a listener that lives as long as the object holding it.
 */
#pragma once
// Colour-prop tests: the headless GL context with a started render manager, small source pictures,
// grading a picture through a prop, and the error lines the log receives.
#include "render/RenderTestContext.h"

#include "engine/gpu/RenderTexture.h"
#include "engine/gpu/Texture.h"
#include "engine/log/Log.h"
#include "model/params/GroupParam.h"
#include "model/params/PColor.h"
#include "model/params/PEnum.h"
#include "model/params/PFloat.h"
#include "model/params/PList.h"
#include "ops/EditorHooks.h"
#include "props/colour/ColourHooks.h"
#include "props/colour/DataColorGrading.h"
#include "render/RenderManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace QvTest {

using Quorvel::Data::DataColorGrading;
using Rgba = std::vector<int>;

// The errors logged while it lives.
class ErrorLog {
public:
    // The listener keeps a pointer to this object, so the object has to stay where it is until its
    // destructor unregisters the listener.
    ErrorLog() {
        id_ = Engine::Log::AddListener([this](Engine::LogType type, std::string_view msg, std::string_view) {
            if (type != Engine::LogType::Error) return;
            std::lock_guard<std::mutex> lock(m_);
            // The message arrives as a view, so its text is copied to remain readable after the
            // callback returns.
            lines_.emplace_back(msg);
        });
    }
    // The destructor body runs before the members are destroyed, so the listener is removed while
    // the mutex and the list still exist.
    ~ErrorLog() { Engine::Log::RemoveListener(id_); }
    // Returns a copy made under the lock, so the caller can read it while further errors arrive.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_);
        return lines_;
    }

private:
    int id_ = 0;
    std::mutex m_;
    std::vector<std::string> lines_;
};

class ColourTest : public QvTest::RenderTest {
protected:
    void SetUp() override {
        // The base sets up first and is torn down last, so the hooks are reset while the base
        // set-up is in place.
        QvTest::RenderTest::SetUp();
        Quorvel::Ops::EditorHooks::Reset();
        Quorvel::Colour::ColourHooks::Reset();
    }
    void TearDown() override {
        // Tests install hooks that capture their own locals by reference; those locals are gone by
        // now, so the hooks must go too.
        Quorvel::Ops::EditorHooks::Reset();
        Quorvel::Colour::ColourHooks::Reset();
        QvTest::RenderTest::TearDown();
    }

    // One pixel per colour, in a row.
    static std::shared_ptr<Engine::Texture2D> Picture(const std::vector<Rgba>& colours) {
        auto tex = Engine::Texture2D::Create(static_cast<int>(colours.size()), 1, Engine::TextureFormat::RGBA8);
        for (size_t i = 0; i < colours.size(); ++i) {
            // The casts keep only the low eight bits, so channels must lie in 0 to 255; 256 would
            // turn into 0.
            const std::uint8_t px[4] = {static_cast<std::uint8_t>(colours[i][0]),
                                        static_cast<std::uint8_t>(colours[i][1]),
                                        static_cast<std::uint8_t>(colours[i][2]),
                                        static_cast<std::uint8_t>(colours[i][3])};
            tex->SetPixel32(static_cast<int>(i), 0, px);
        }
        tex->Apply();
        return tex;
    }
    // Every grey level, then every level against two other channels.
    static std::vector<Rgba> Ramp() {
        std::vector<Rgba> out;
        for (int i = 0; i < 256; ++i) out.push_back({i, i, i, 255});
        // Green runs three times as fast as red and wraps, while blue falls: i = 0 gives
        // (0,85,255) and i = 57 gives (57,0,198).
        for (int i = 0; i < 256; ++i) out.push_back({i, (i * 3 + 85) % 256, 255 - i, 255});
        return out;
    }

    // The picture graded by the prop, one RGBA per pixel.
    std::vector<Rgba> Grade(DataColorGrading& prop, const std::shared_ptr<Engine::Texture2D>& source) {
        auto target = Engine::RenderTexture::Create(source->Width(), source->Height());
        Quorvel::Renderer::RenderManager::BeginRender();
        prop.Render(Cmd(), source, target);
        Quorvel::Renderer::RenderManager::EndRender();
        const auto bytes = target->ReadRGBA8();
        std::vector<Rgba> out;
        // Testing i + 3 keeps the reads inside the buffer and makes an empty one yield no pixels.
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            out.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
        return out;
    }
    std::vector<Rgba> Grade(DataColorGrading& prop, const std::vector<Rgba>& colours) {
        return Grade(prop, Picture(colours));
    }

    // Gives the largest difference in any channel, alpha included: (10,20,30,255) against
    // (12,20,25,255) gives 5. Lists of different length give 1000, beyond any real 8-bit
    // difference, so an upper bound on the result fails.
    static int MaxDifference(const std::vector<Rgba>& a, const std::vector<Rgba>& b) {
        int worst = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a[i][c] - b[i][c]));
        return a.size() == b.size() ? worst : 1000;
    }

    // A prop whose only non-neutral default, the contrast, is neutral too.
    static std::shared_ptr<DataColorGrading> NeutralProp() {
        auto prop = std::make_shared<DataColorGrading>(nullptr);
        prop->Get<Quorvel::Data::PFloat>("_tone/_contrast")->Set(0.0f, false);
        return prop;
    }
    // A failed ASSERT leaves only this helper; the calling test goes on with the parameter
    // unchanged.
    static void SetFloat(DataColorGrading& prop, const std::string& key, float v) {
        auto p = prop.Get<Quorvel::Data::PFloat>(key);
        ASSERT_TRUE(p) << key;
        p->Set(v, false);
    }
    static void SetColor(DataColorGrading& prop, const std::string& key, Quorvel::Data::Color c) {
        auto p = prop.Get<Quorvel::Data::PColor>(key);
        ASSERT_TRUE(p) << key;
        p->Color = c;
    }
    static void SetCurve(DataColorGrading& prop, const std::string& key, std::vector<glm::vec2> points) {
        auto list = prop.Get<Quorvel::Data::PList>(key);
        ASSERT_TRUE(list) << key;
        // The default points are cleared first, so the curve consists of the given points alone.
        list->List.clear();
        for (size_t i = 0; i < points.size(); ++i)
            list->Add(std::make_shared<Quorvel::Data::PVector2>("point" + std::to_string(i + 1), points[i],
                                                                glm::vec2(0.0f), glm::vec2(1.0f), &prop));
    }
};

} // namespace QvTest
