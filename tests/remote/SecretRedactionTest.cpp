/*
 * Checks that redacting a JSON text hides credential values at every depth tried while other
 * members stay readable, and that unparsable text is not echoed back.
 */
#include "core/remote/SecretRedaction.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using Quorvel::RedactSecrets;

TEST(SecretRedaction, MasksCredentialMembersAtAnyDepthAndInsideEmbeddedDocuments) {
    // Dumped to a string below, so these credentials sit in JSON text held by a string value,
    // which a walk over objects and arrays alone would miss.
    const json inner = {{"accesskey_id", "ID1"}, {"accesskey_secret", "SEC1"}, {"tutorial_version", 3}};
    const json doc = {
        {"AccessKeyId", "ID2"},         {"ACCESSKEYSECRET", "SEC2"},
        {"app_settings", inner.dump()}, {"list", json::array({json{{"accessKey_token", "SEC3"}}})},
        {"notice_cn", "{ not json"},    {"title", "kept"},
    };
    const std::string out = RedactSecrets(doc.dump());
    for (const char* secret : {"ID1", "SEC1", "ID2", "SEC2", "SEC3"})
        EXPECT_EQ(out.find(secret), std::string::npos) << secret;
    const json back = json::parse(out);
    EXPECT_EQ(back["title"], "kept");
    // A value that only starts like JSON comes through unchanged.
    EXPECT_EQ(back["notice_cn"], "{ not json");
    EXPECT_EQ(back["AccessKeyId"], Quorvel::kRedacted);
    EXPECT_EQ(json::parse(back["app_settings"].get<std::string>())["tutorial_version"], 3);
}

TEST(SecretRedaction, TextThatIsNotJsonIsNotReproduced) {
    const std::string out = RedactSecrets("accesskey_secret=SEC");
    EXPECT_EQ(out.find("SEC"), std::string::npos);
    EXPECT_NE(out.find("not JSON"), std::string::npos);
}
