#include "model/params/expr/ExpressionRuntime.h"

#include "core/Context.h"
#include "engine/log/Log.h"
#include "model/OpenProject.h"
#include "model/params/AnimParam.h"
#include "model/params/GroupParam.h"
#include "model/params/expr/QVIntrinsics.h"

#include <atomic>

namespace Quorvel::Data {

namespace {
std::atomic<double> gTimeLimit{2.0};

// While an expression is open in the editor, only its own runs report there: another
// parameter's error is not this code's, nor on its lines.
Context* ReportTo(const void* host) {
    Context* ctx = OpenProject::Current().Context.get();
    if (!ctx) return nullptr;
    const AnimParam* edited = ctx->Param.get();
    const auto* from = static_cast<const AnimParam*>(host);
    if (edited && from && edited != from && edited != from->Group) return nullptr;
    return ctx;
}
} // namespace

void ExpressionRuntime::SetExpressionError(const std::string& text) const {
    if (Context* ctx = ReportTo(interpreter_.hostData)) ctx->ExpressionError = text;
}

double ExpressionRuntime::TimeLimit() { return gTimeLimit.load(); }
void ExpressionRuntime::SetTimeLimit(double seconds) { gTimeLimit.store(seconds); }

ExpressionRuntime::ExpressionRuntime(AnimParam& owner) {
    QVIntrinsics::Register();
    interpreter_.hostData = &owner;
    interpreter_.standardOutput = [this](const std::string& line) {
        Engine::Log::Info(line);
        if (Context* ctx = ReportTo(interpreter_.hostData)) ctx->ExpressionLog = line;
    };
    interpreter_.errorOutput = [this](const std::string& text) { SetExpressionError(text); };
}

void ExpressionRuntime::SetSource(const std::string& source) {
    if (source != interpreter_.Source()) {
        switchedOff_ = false;
        switchedOffMessage_.clear();
    }
    interpreter_.Reset(source);
    costlyGlobals_ = QVIntrinsics::CostlyGlobalsUsedBy(source);
}

void ExpressionRuntime::Compile() {
    if (!switchedOff_) interpreter_.Compile();
}

void ExpressionRuntime::Run(AnimParam& param, float time) {
    if (switchedOff_) {
        SetExpressionError(switchedOffMessage_);
        return;
    }
    interpreter_.hostData = &param;
    interpreter_.Restart();
    QVIntrinsics::UpdateGlobalValue(interpreter_, param, costlyGlobals_);
    thread_local const MiniScript::Value timeKey("time");
    interpreter_.SetGlobalKey(timeKey,
                              MiniScript::Value(static_cast<double>(QVIntrinsics::ToTrimedTime(param.Node(), time))));
    SetExpressionError("");
    MiniScript::RunResult r = interpreter_.RunUntilDone(TimeLimit(), true);
    if (r == MiniScript::RunResult::TimedOut) {
        switchedOff_ = true;
        switchedOffMessage_ = interpreter_.LastError().message +
                              "; the expression is switched off until its text changes";
        SetExpressionError(switchedOffMessage_);
        Engine::Log::Warning("Expression of " + param.Path() + " switched off: " + interpreter_.LastError().message);
    }
}

ExpressionValue ExpressionRuntime::GetVal() const {
    if (switchedOff_) return {};
    thread_local const MiniScript::Value valKey("_val");
    return ToExpressionValue(interpreter_.GetGlobalKey(valKey));
}

ExpressionValue ExpressionRuntime::ToExpressionValue(const MiniScript::Value& v) {
    ExpressionValue out;
    switch (v.Type()) {
    case MiniScript::ValueType::Null: break;
    case MiniScript::ValueType::Number:
        out.kind = ExpressionValue::Kind::Number;
        out.number = v.Num();
        break;
    case MiniScript::ValueType::String:
        out.kind = ExpressionValue::Kind::Text;
        out.text = std::string(v.Text());
        break;
    case MiniScript::ValueType::List: {
        bool numbers = true;
        for (const MiniScript::Value& item : v.Items()) numbers = numbers && item.IsNumber();
        if (numbers) {
            out.kind = ExpressionValue::Kind::List;
            for (const MiniScript::Value& item : v.Items()) out.list.push_back(item.Num());
        } else {
            // Not a vector or colour; a text parameter still shows it.
            out.kind = ExpressionValue::Kind::Text;
            out.text = v.ToString();
        }
        break;
    }
    default:
        out.kind = ExpressionValue::Kind::Text;
        out.text = v.ToString();
        break;
    }
    return out;
}

} // namespace Quorvel::Data
