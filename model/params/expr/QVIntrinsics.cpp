#include "model/params/expr/QVIntrinsics.h"

#include "engine/script/Interpreter.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/NodeBase.h"
#include "model/params/PColor.h"
#include "model/params/PText.h"
#include "model/params/ParamServices.h"
#include "model/params/expr/ExpressionCall.h"
#include "model/params/expr/ExpressionRuntime.h"
#include "model/params/expr/HostFunctions.h"

#include <cmath>
#include <mutex>

namespace Quorvel::Data {

using MiniScript::Value;

int32_t QVIntrinsics::randomSeedOffset_ = 0;
bool QVIntrinsics::randomTimeLess_ = false;

void QVIntrinsics::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        using namespace Expr;
        wiggle_();
        smooth_();
        posterizeTime_();
        key_();
        nearestKey_();
        seedRandom_();
        random_();
        noise_();
        loopIn_();
        loopOut_();
        loopInDuration_();
        loopOutDuration_();
        timeToTimecode_();
        timeToFrames_();
        framesToTime_();
        exp_();
        pow_();
        clamp_();
        length_();
        normalize_();
        toFixed_();
        velocityAtTime_();
        speedAtTime_();
        valueAtTime_();
        linear_();
        ease_();
        easeIn_();
        easeOut_();
        rgbToHsl_();
        hslToRgb_();
        layer_();
    });
}

void QVIntrinsics::Install() {
    Register();
    ParamServices::Get().CreateExpressionRuntime = [](AnimParam& owner) -> std::unique_ptr<IExpressionRuntime> {
        return std::make_unique<ExpressionRuntime>(owner);
    };
}

float QVIntrinsics::ToTrimedTime(const Logic::NodeBase* node, float localTime) {
    return localTime - (node ? node->GetTimeLineStart() : 0.0f);
}

float QVIntrinsics::ToLocalTime(const Logic::NodeBase* node, float trimedTime) {
    return (node ? node->GetTimeLineStart() : 0.0f) + trimedTime;
}

Value QVIntrinsics::GetValue(AnimParam& ap, float time) {
    if (Expr::IsPlainNumber(ap)) return Value(static_cast<double>(ap.Eval(time, false)));
    if (auto* v2 = dynamic_cast<PVector2*>(&ap)) {
        glm::vec2 v = v2->EvalVec2(time, false);
        return Expr::List({v.x, v.y});
    }
    if (auto* v3 = dynamic_cast<PVector3*>(&ap)) {
        glm::vec3 v = v3->EvalVec3(time, false);
        return Expr::List({v.x, v.y, v.z});
    }
    if (auto* color = dynamic_cast<PColor*>(&ap)) {
        Data::Color c = color->EvalColor(time, false);
        return Expr::List({c.r, c.g, c.b, c.a});
    }
    if (auto* text = dynamic_cast<PText*>(&ap)) return Value(text->EvalText(time, false));
    return Value(static_cast<double>(ap.Eval(time, false)));
}

Value QVIntrinsics::GetVelocity(AnimParam& ap, float time, bool speed) {
    const float h1 = Expr::FrameDuration();
    const float te = Expr::LayerStart(ap) + time;
    auto vector = [&](std::vector<float> a, const std::vector<float>& b) {
        for (size_t i = 0; i < a.size(); ++i) a[i] = (b[i] - a[i]) / h1;
        if (!speed) return Expr::List(a);
        float sum = 0;
        for (float f : a) sum += f * f;
        return Value(static_cast<double>(std::sqrt(sum)));
    };
    if (Expr::IsPlainNumber(ap)) return Value(static_cast<double>((ap.Eval(te + h1, false) - ap.Eval(te, false)) / h1));
    if (auto* v2 = dynamic_cast<PVector2*>(&ap)) {
        glm::vec2 a = v2->EvalVec2(te, false), b = v2->EvalVec2(te + h1, false);
        return vector({a.x, a.y}, {b.x, b.y});
    }
    if (auto* v3 = dynamic_cast<PVector3*>(&ap)) {
        glm::vec3 a = v3->EvalVec3(te, false), b = v3->EvalVec3(te + h1, false);
        return vector({a.x, a.y, a.z}, {b.x, b.y, b.z});
    }
    // The speed of a single number keeps its sign.
    return Value(static_cast<double>((ap.Eval(te + h1, false) - ap.Eval(te, false)) / h1));
}

int QVIntrinsics::GetNumKeys(const AnimParam& ap) {
    if (Expr::IsPlainNumber(ap)) return static_cast<int>(ap.KeyFrames.size());
    if (auto* g = dynamic_cast<const GroupParam*>(&ap))
        return !g->Params.empty() && g->Params[0] ? static_cast<int>(g->Params[0]->KeyFrames.size()) : 0;
    return static_cast<int>(ap.KeyFrames.size());
}

namespace {
// The global names, made once per thread so that every run sets them by identity.
struct GlobalKeys {
    Value value{"value"}, speed{"speed"}, velocity{"velocity"}, numKeys{"numKeys"}, index{"index"},
        numLayers{"numLayers"}, thisLayer{"thisLayer"}, frameDuration{"frameDuration"}, name{"name"};
};
const GlobalKeys& G() {
    thread_local const GlobalKeys keys;
    return keys;
}
} // namespace

unsigned QVIntrinsics::CostlyGlobalsUsedBy(const std::string& source) {
    auto has = [&source](const char* word) { return source.find(word) != std::string::npos; };
    if (has("globals") || has("locals") || has("outer")) return kAllCostly;
    unsigned used = 0;
    if (has("speed")) used |= kSpeed;
    if (has("velocity")) used |= kVelocity;
    if (has("thisLayer")) used |= kThisLayer;
    return used;
}

void QVIntrinsics::UpdateGlobalValue(MiniScript::Interpreter& interpreter, AnimParam& ap, unsigned costly) {
    const float now = ap.ExpressionTime;
    const float trimmed = ToTrimedTime(ap.Node(), now);
    const Place place = PlaceOf(ap.Node());
    interpreter.SetGlobalKey(G().value, GetValue(ap, now));
    if (costly & kSpeed) interpreter.SetGlobalKey(G().speed, GetVelocity(ap, trimmed, true));
    if (costly & kVelocity) interpreter.SetGlobalKey(G().velocity, GetVelocity(ap, trimmed, false));
    interpreter.SetGlobalKey(G().numKeys, Value(GetNumKeys(ap)));
    interpreter.SetGlobalKey(G().index, Value(place.index));
    interpreter.SetGlobalKey(G().numLayers, Value(place.count));
    if (costly & kThisLayer) interpreter.SetGlobalKey(G().thisLayer, ThisLayer(ap.Node()));
    interpreter.SetGlobalKey(G().frameDuration, Value(static_cast<double>(Expr::FrameDuration())));
    interpreter.SetGlobalKey(G().name, Value(ap.GetUIName()));
}

} // namespace Quorvel::Data
