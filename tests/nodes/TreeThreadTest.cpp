// A child-list change from another thread than the main one is logged with its site, once, and
// still made (the check never stops the editor).
#include "TreeFixture.h"

#include "engine/log/Log.h"

#include <mutex>
#include <thread>

using namespace QvTest;

namespace {

TEST_F(TreeTest, AChildListChangeOffTheMainThreadIsCaught) {
    std::mutex m;
    std::vector<std::string> errors;
    const int id = Engine::Log::AddListener([&](Engine::LogType type, std::string_view msg, std::string_view) {
        std::lock_guard<std::mutex> lock(m);
        if (type == Engine::LogType::Error) errors.emplace_back(msg);
    });
    auto group = Group(root);
    auto a = Node::New<Node>(ENode::Normal);
    auto b = Node::New<Node>(ENode::Normal);
    group->AddChild(a);
    std::thread worker([&] {
        group->AddChild(b);
        group->InsertChild(Node::New<Node>(ENode::Normal), 0);
    });
    worker.join();
    Engine::Log::RemoveListener(id);

    EXPECT_EQ(group->Children().size(), 3u);
    ASSERT_EQ(errors.size(), 2u) << "one line for each site: AddChild and InsertChild";
    for (const auto& e : errors) {
        EXPECT_NE(e.find("nodes/Node.cpp:"), std::string::npos) << e;
        EXPECT_NE(e.find("called off the main thread"), std::string::npos) << e;
    }
}

} // namespace
