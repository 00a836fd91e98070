#pragma once
// One key of an animatable parameter: time as a fraction of the layer's duration, value,
// the kind of the segment that starts here, Bezier tangents, easing parameters and extra
// data (a colour or a text).
#include "engine/serial/Serializer.h"
#include "model/params/Color.h"
#include "model/params/ParamTypes.h"

#include <glm/vec2.hpp>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Quorvel::Logic {
class NodeBase;
}

namespace Quorvel::Data {

class AnimParam;

// Extra data of a key: nothing, a text (PText keys) or a colour (PColor keys).
using KeyExtra = std::variant<std::monostate, std::string, Color>;

// Handlers called without arguments; any number may subscribe.
class KeyEvent {
public:
    int Add(std::function<void()> fn);
    void Remove(int id);
    void Invoke() const;
    bool Empty() const { return handlers_.empty(); }

private:
    std::vector<std::pair<int, std::function<void()>>> handlers_;
    int next_ = 1;
};

class PKeyFrame : public Engine::Serial::Object {
    QV_SERIAL_CLASS(PKeyFrame)
    enum class EHandle : int { Linear = 0, Bezier = 1, AutoBezier = 2, Hold = 3, Interpolation = 4 };

    PKeyFrame() = default;
    PKeyFrame(float x, AnimParam* param);

    bool hovered_ = false;
    bool selected_ = false;
    KeyEvent OnSelectCB;
    KeyEvent OnHoveredCB;
    EHandle Handle = EHandle::Linear;
    EInterpolation Interpolation = EInterpolation::Sine;
    EEasing Ease = EEasing::Out;
    glm::vec2 CP0{0, 0};
    glm::vec2 CP1{0, 0};
    glm::vec2 CP2{0.25f, 0};
    AnimParam* Param = nullptr;
    float x_ = 0;
    float y_ = 0;
    KeyExtra extra_;
    float lastSampleTime_ = 1e8f;
    float lastPosTime_ = 9999999.0f;
    float time_ = 0;

    float X() const { return x_; }
    void SetX(float x);
    float Y() const { return y_; }
    void SetY(float y);
    bool Hovered() const { return hovered_; }
    void SetHovered(bool h);
    bool Selected() const { return selected_; }
    void SetSelected(bool s);

    PKeyFrame* Prev() const;
    PKeyFrame* Next() const;
    float WorldTime() const;
    glm::vec2 Val() const { return {x_, y_}; }
    bool HasExtraData() const { return !std::holds_alternative<std::monostate>(extra_); }
    // The extra data as a colour or a text; extra data of the other kind logs and gives null.
    const Color* GetExtraColor() const;
    const std::string* GetExtraText() const;
    void SetExtra(const Color& c) { extra_ = c; }
    void SetExtra(const std::string& s) { extra_ = s; }

    std::shared_ptr<PKeyFrame> Clone() const;
    void OnFixRef(AnimParam* ap);
    void ClampControlPoint(int dir);
    void BeginTrim();
    void EndTrim();
    static void KeepCPs(const std::vector<std::shared_ptr<PKeyFrame>>& keys,
                        const std::vector<std::shared_ptr<PKeyFrame>>& oriKeys);
    void KeepTime(float x, const TimeSpan& oriTime, const TimeSpan& tarTime);
    void KeepTime(const TimeSpan& oriTime, const TimeSpan& tarTime);
    void KeepTime(const Logic::NodeBase& oriNode, const Logic::NodeBase& tarNode);
    void MakeAutoBezier();
    void MakeBezier();
    void MakeInterpolation(EInterpolation interpolation, EEasing easing);
    void MakeLinear();
    void MakeHold();

    // Value of the segment from `start` to `end` at position t (0..1) and time fraction p.
    static float Evaluate(PKeyFrame& start, PKeyFrame& end, float t, float p);
    // Marches the cubic Bezier from this key to `end` up to time fraction p (cached).
    float SampleCurve(float p, PKeyFrame& end);

private:
    void MakeBezierTangents(EHandle kind);
    int IndexInParam() const;
};

} // namespace Quorvel::Data

namespace Engine::Serial {
template <>
struct Codec<Quorvel::Data::KeyExtra> {
    static bool IsNull(const Quorvel::Data::KeyExtra& e) { return std::holds_alternative<std::monostate>(e); }
    static void Write(Writer& w, const Quorvel::Data::KeyExtra& e);
    static void Read(Reader& r, JsonIn& in, Quorvel::Data::KeyExtra& out);
};
} // namespace Engine::Serial
