/*
 * Pins which addresses may be fetched, judged from the URL text alone, and how an HTTP answer
 * turns into a result, using a local server.
 */
#include "RemoteFixture.h"

#include "core/remote/WebRequest.h"

using namespace QvTest;

TEST(WebRequest, OnlyHttpsOrPlainHttpToThisMachineIsFetched) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // The scheme matches in either case, and plain http passes for loopback hosts only.
    // 127.0.0.1.example.org is refused although it begins with a loopback address, and so is a
    // private network address such as 10.0.0.1.
    const Case cases[] = {
        {"https://settings.example.org/app_settings.json", true},
        {"HTTPS://settings.example.org/x", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.1.2.3/x", true},
        {"http://localhost/x", true},
        {"http://[::1]:9000/x", true},
        {"http://settings.example.org/x", false},
        {"http://127.0.0.1.example.org/x", false},
        {"http://10.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1/x", false},
        {"notice.txt", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Quorvel::WebRequest::RefusalReason(c.url).empty(), c.allowed) << c.url;
}

TEST(WebRequest, AnswersOutsideTwoHundredAreFailuresWithTheirStatus) {
    LocalServer server;
    server.Serve("/ok", "body");
    server.Serve("/broken", "oops", 503);
    const Quorvel::WebResult ok = Quorvel::WebRequest::GetNow(server.Url("/ok"));
    EXPECT_TRUE(ok.Ok);
    EXPECT_EQ(ok.Text, "body");
    const Quorvel::WebResult broken = Quorvel::WebRequest::GetNow(server.Url("/broken"));
    EXPECT_FALSE(broken.Ok);
    EXPECT_EQ(broken.Status, 503);
    EXPECT_EQ(broken.Error, "HTTP 503");
    // A failed answer carries no text, although the server sent "oops".
    EXPECT_TRUE(broken.Text.empty());
}
