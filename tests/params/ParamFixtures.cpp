#include "ParamFixtures.h"

namespace QvTest {

QV_SERIAL_REGISTER(DataProbe, "Test.DataProbe", NData) {}

void RegisterTypes() {
    (void)FakeNode::StaticType();
    (void)DataProbe::StaticType();
}

DataProbe::DataProbe(Quorvel::Logic::NodeBase* node) : NData(node) {
    AddParam(std::make_shared<PFloat>("_amount", 0.5f, 0, 1, nullptr, this));
    AddParam(std::make_shared<PBool>("_on", true, nullptr, this));
    AddParam(std::make_shared<PEnum>("_mode", 0, std::vector<std::string>{"_A", "_B", "_C"}, nullptr, this));
    auto section = std::make_shared<PList>("_parameters", "", "", this);
    section->Add(std::make_shared<PFloat>("_direction", 90, 0, 360, nullptr, this));
    auto more = std::make_shared<PList>("_more", "", "", this);
    more->Add(std::make_shared<PFloat>("_seed", 3, 0, 100, nullptr, this));
    auto deepest = std::make_shared<PList>("_deepest", "", "", this);
    deepest->Add(std::make_shared<PFloat>("_hidden_deep", 1, 0, 1, nullptr, this));
    more->Add(deepest);
    section->Add(more);
    AddParam(section);
}

ErrorLog::ErrorLog() {
    id = Engine::Log::AddListener([this](Engine::LogType t, std::string_view m, std::string_view) {
        if (t == Engine::LogType::Error) lines.emplace_back(m);
    });
}
ErrorLog::~ErrorLog() { Engine::Log::RemoveListener(id); }
bool ErrorLog::Has(std::string_view part) const {
    for (auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

} // namespace QvTest
