#pragma once
// The MiniScript interpreter of one animatable parameter. Print output goes to the engine log
// and Context.ExpressionLog, errors to Context.ExpressionError. A run that reaches the time
// limit switches the expression off until its text changes: an endless loop would otherwise
// stall every evaluation (every preview and export frame) for the whole limit.
#include "engine/script/Interpreter.h"
#include "model/params/ParamServices.h"

#include <string>

namespace Quorvel::Data {

class ExpressionRuntime : public IExpressionRuntime {
public:
    explicit ExpressionRuntime(AnimParam& owner);

    void SetSource(const std::string& source) override;
    void Compile() override;
    void Run(AnimParam& param, float time) override;
    // None while the expression is switched off.
    ExpressionValue GetVal() const override;

    bool SwitchedOff() const { return switchedOff_; }
    MiniScript::Interpreter& Interpreter() { return interpreter_; }

    // The longest one run may take, in seconds (2 by default).
    static double TimeLimit();
    static void SetTimeLimit(double seconds);

    // "_val" as the parameter kinds read it.
    static ExpressionValue ToExpressionValue(const MiniScript::Value& v);

    // Held in place: its interpreter's outputs refer back to it.
    ExpressionRuntime(const ExpressionRuntime&) = delete;
    ExpressionRuntime& operator=(const ExpressionRuntime&) = delete;

private:
    void SetExpressionError(const std::string& text) const;
    MiniScript::Interpreter interpreter_;
    unsigned costlyGlobals_ = 0; // QVIntrinsics::Costly flags the source can reach
    bool switchedOff_ = false;
    std::string switchedOffMessage_;
};

} // namespace Quorvel::Data
