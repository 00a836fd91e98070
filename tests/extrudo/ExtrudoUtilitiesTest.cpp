// The small support pieces of the extruded-text scene component: the shared routine host, the
// request routine over a local file and a local HTTP server, component copying and the outline
// trace.
#include "engine/app/Time.h"
#include "engine/scene/Scene.h"
#include "props/text/extrudo/ComponentCopy.h"
#include "props/text/extrudo/GlyphContourPointsDrawer.h"
#include "props/text/extrudo/StaticCoroutine.h"
#include "props/text/extrudo/WebRequestUtilities.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace QvTest {

namespace fs = std::filesystem;
using Halvane::Common::Utilities::StaticCoroutine;
using Halvane::Common::Utilities::UrlRequest;
using Halvane::Common::Utilities::WebRequestUtilities;

namespace {
// One frame of the scene: hooks, routines, end-of-frame destroys.
void Frame() {
    Engine::Time::BeginFrame();
    Engine::Scene::Update();
    Engine::Scene::TickRoutines();
    Engine::Scene::LateUpdate();
    Engine::Scene::EndOfFrame();
    Engine::Time::EndFrame();
}

// An HTTP server on 127.0.0.1 that answers every request with one fixed status line.
class StatusServer {
public:
    explicit StatusServer(const char* status) : status_(status) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) return;
                char buf[2048];
                (void)::recv(c, buf, sizeof buf, 0);
                const std::string body = "missing";
                const std::string answer = std::string("HTTP/1.1 ") + status_ +
                                           "\r\nContent-Length: " + std::to_string(body.size()) +
                                           "\r\nConnection: close\r\n\r\n" + body;
                (void)::send(c, answer.data(), answer.size(), 0);
                ::close(c);
            }
        });
    }
    ~StatusServer() {
        stop_ = true;
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR), ::close(fd_);
        if (thread_.joinable()) thread_.join();
    }
    int Port() const { return port_; }

private:
    const char* status_;
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Calls {
    int started = 0, progress = 0, finished = 0;
    bool ok = false;
};

// Runs the request on the shared host until it ends (or 600 frames pass).
void RunToEnd(const std::shared_ptr<UrlRequest>& request, Calls& calls, bool dispose) {
    StaticCoroutine* host = StaticCoroutine::Instance();
    ASSERT_NE(host, nullptr);
    host->StartRoutine(WebRequestUtilities::SendRequest(
        request, [&](UrlRequest&) { ++calls.started; }, [&](UrlRequest&) { ++calls.progress; },
        [&](bool ok, UrlRequest&) {
            ++calls.finished;
            calls.ok = ok;
        },
        dispose));
    for (int i = 0; i < 600 && calls.finished == 0; ++i) {
        Frame();
        if (calls.finished == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A component kind with settings of its own, copyable once registered.
struct Tint : Engine::Component {
    float Strength = 0;
    int Steps = 0;
};
struct Unregistered : Engine::Component {
    int Value = 0;
};
} // namespace

class ExtrudoUtilities : public ::testing::Test {
protected:
    void SetUp() override { Engine::Time::Reset(); }
    void TearDown() override { Engine::Scene::Clear(); }
};

TEST_F(ExtrudoUtilities, TheRoutineHostIsOneObjectUntilItIsDestroyed) {
    StaticCoroutine* a = StaticCoroutine::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Owner()->Name(), "Static Coroutines");
    EXPECT_EQ(StaticCoroutine::Instance(), a);
    Engine::SceneObject::Destroy(a->Owner());
    Frame();
    StaticCoroutine* b = StaticCoroutine::Instance();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Owner()->Name(), "Static Coroutines") << "a fresh host";
    EXPECT_EQ(Engine::Scene::Roots().size(), 1u);
    // At quit the host takes its object away.
    Engine::Scene::SendApplicationQuit();
    Frame();
    EXPECT_TRUE(Engine::Scene::Roots().empty());
    // A host placed in the scene by someone else is found rather than made.
    auto* holder = Engine::SceneObject::Create("Holder");
    auto* placed = Engine::SceneObject::Create("Inner", holder)->AddComponent<StaticCoroutine>();
    EXPECT_EQ(StaticCoroutine::Instance(), placed);
}

TEST_F(ExtrudoUtilities, AFileRequestReadsTheBytesAndIsReleasedAfterSuccessWhenAsked) {
    const fs::path file = fs::temp_directory_path() / ("qv-extrudo-req-" + std::to_string(::getpid()));
    std::ofstream(file, std::ios::binary) << "font bytes";
    auto request = UrlRequest::Get("file://" + file.string());
    std::vector<std::uint8_t> seen;
    Calls calls;
    StaticCoroutine::Instance()->StartRoutine(WebRequestUtilities::SendRequest(
        request, [&](UrlRequest&) { ++calls.started; }, nullptr,
        [&](bool ok, UrlRequest& r) {
            ++calls.finished;
            calls.ok = ok;
            seen = r.Data();
        },
        true));
    for (int i = 0; i < 5 && !calls.finished; ++i) Frame();
    EXPECT_EQ(calls.started, 1);
    EXPECT_EQ(calls.finished, 1);
    EXPECT_TRUE(calls.ok);
    EXPECT_EQ(std::string(seen.begin(), seen.end()), "font bytes");
    EXPECT_TRUE(request->IsDisposed());
    EXPECT_TRUE(request->Data().empty());

    // A missing file fails and the request stays readable.
    fs::remove(file);
    auto missing = UrlRequest::Get("file://" + file.string());
    Calls failed;
    RunToEnd(missing, failed, true);
    EXPECT_EQ(failed.finished, 1);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(missing->IsDisposed());
    EXPECT_EQ(missing->GetResult(), UrlRequest::Result::ConnectionError);
}

TEST_F(ExtrudoUtilities, AnHttpErrorStatusFinishesFalseAndLeavesTheRequestUnreleased) {
    StatusServer server("404 Not Found");
    ASSERT_GT(server.Port(), 0);
    auto request = UrlRequest::Get("http://127.0.0.1:" + std::to_string(server.Port()) + "/Fonts/x.ttf");
    Calls calls;
    RunToEnd(request, calls, true);
    EXPECT_EQ(calls.started, 1);
    EXPECT_EQ(calls.finished, 1);
    EXPECT_FALSE(calls.ok);
    EXPECT_GE(calls.progress, 1) << "progress while the answer is on its way";
    EXPECT_EQ(request->GetResult(), UrlRequest::Result::ProtocolError);
    EXPECT_EQ(request->ResponseCode(), 404);
    EXPECT_FALSE(request->IsDisposed()) << "even though release was asked for";
    // Only https goes out to other hosts: plain http elsewhere fails without a request.
    auto refused = UrlRequest::Get("http://example.com/font.ttf");
    Calls none;
    RunToEnd(refused, none, true);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(refused->GetResult(), UrlRequest::Result::ConnectionError);
}

TEST_F(ExtrudoUtilities, ComponentsAreCopiedOnlyBetweenTheSameRegisteredKind) {
    using namespace Halvane::Extrudo::Extensions;
    ComponentCopiers::Register<Tint>([](const Tint& from, Tint& to) {
        to.Strength = from.Strength;
        to.Steps = from.Steps;
    });
    auto* a = Engine::SceneObject::Create("A");
    auto* b = Engine::SceneObject::Create("B");
    auto* tint = a->AddComponent<Tint>();
    tint->Strength = 0.75f;
    tint->Steps = 4;
    auto* clone = dynamic_cast<Tint*>(AddComponentClone(*b, tint));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Owner(), b);
    EXPECT_FLOAT_EQ(clone->Strength, 0.75f);
    EXPECT_EQ(clone->Steps, 4);
    EXPECT_EQ(b->Name(), "B") << "the name is never copied";
    EXPECT_EQ(AddComponentClone(*b, nullptr), nullptr);
    EXPECT_EQ(AddComponentClone(*b, a->AddComponent<Unregistered>()), nullptr);
    EXPECT_EQ(b->GetComponent<Unregistered>(), nullptr);

    auto* other = b->AddComponent<Unregistered>();
    other->Value = 9;
    EXPECT_EQ(GetCopyOf(*other, *tint), nullptr) << "different kinds";
    EXPECT_EQ(other->Value, 9);
    auto* target = b->AddComponent<Tint>();
    EXPECT_EQ(GetCopyOf(*target, *tint), target);
    EXPECT_EQ(target->Steps, 4);
}

TEST_F(ExtrudoUtilities, TheOutlineDrawerTracesEachStepWithItsColour) {
    Halvane::Extrudo::GlyphPath square;
    square.Commands = {{'M', 0, 0}, {'L', 1, 0}, {'Q', 1, 1, 2, 0.5f}, {'C', 0, 1, 0.1f, 0.2f, 0.3f, 0.4f}, {'Z'}};
    // Q: end (1, 1), control (2, 0.5). C: end (0, 1), controls (0.1, 0.2) and (0.3, 0.4).
    Halvane::Extrudo::DebugUtilities::GlyphContourPointsDrawer d;
    d.Read(square);
    const std::string expected = "Begin read: 1 contours.\n"
                                 "MoveTo (0.00000, 0.00000, 0.00000)\n"
                                 "LineTo (1.00000, 0.00000, 0.00000)\n"
                                 "Curve3 (1.00000, 1.00000, 0.00000)\n"
                                 "Curve4 (0.00000, 1.00000, 0.00000)\n"
                                 "Close (0.00000, 1.00000, 0.00000)\n";
    EXPECT_EQ(d.Trace(), expected);
    ASSERT_EQ(d.Lines().size(), 5u);
    EXPECT_EQ(d.Lines()[0].Color, glm::vec4(0, 0, 0, 0)) << "the move is invisible";
    EXPECT_EQ(d.Lines()[1].Color, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(d.Lines()[2].Color, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(d.Lines()[2].To, glm::vec3(1, 1, 0)) << "to the end point, not the control point";
    EXPECT_EQ(d.Lines()[3].Color, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(d.Lines()[4].Color, glm::vec4(1, 0, 1, 1));
    EXPECT_EQ(d.Lines()[4].To - d.Lines()[4].From, glm::vec3(0, 0, 0.25f));
    for (const auto& l : d.Lines()) EXPECT_FLOAT_EQ(l.Duration, 30.0f);
}

} // namespace QvTest
