/*
 * Holds the lookup and the encoding of a user report. ToJson turns the whole report into one JSON
 * text, passing attachment bytes through Base64 on the way, while screenshots must already be
 * Base64 when they are added.
 */
#include "core/report/UserReport.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

namespace Quorvel {
namespace {

nlohmann::json Pairs(const std::vector<UserReport::NameValue>& list) {
    // Starts as an array so that an empty list is written as [] and not as null.
    nlohmann::json out = nlohmann::json::array();
    for (const auto& [name, value] : list) out.push_back({{"name", name}, {"value", value}});
    return out;
}

} // namespace

std::string UserReport::DeviceValue(const std::string& name) const {
    // The first entry of that name wins. A stored empty value looks the same to the caller as a
    // missing one.
    for (const auto& [key, value] : DeviceMetadata)
        if (key == name) return value;
    return "";
}

std::string UserReport::Base64(const std::string& bytes) {
    // Every started group of 3 bytes becomes 4 characters, and EVP_EncodeBlock also writes a
    // terminating zero, hence the + 1. Four bytes need 9 places; the call returns 8, and the
    // resize below drops the zero. Empty input ends as an empty string.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::string UserReport::ToJson() const {
    nlohmann::json shots = nlohmann::json::array();
    for (const auto& s : Screenshots) shots.push_back({{"frameNumber", s.FrameNumber}, {"pngBase64", s.PngBase64}});
    nlohmann::json files = nlohmann::json::array();
    for (const auto& a : Attachments)
        files.push_back({{"name", a.Name},
                         {"fileName", a.FileName},
                         {"contentType", a.ContentType},
                         {"dataBase64", Base64(a.Data)}});
    nlohmann::json doc = {{"projectId", ProjectId},
                          {"summary", Summary},
                          {"screenshots", shots},
                          {"attachments", files},
                          {"dimensions", Pairs(Dimensions)},
                          {"fields", Pairs(Fields)},
                          {"deviceMetadata", Pairs(DeviceMetadata)}};
    // Texts the user typed may hold bytes that are not UTF-8; they are replaced, not refused.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace Quorvel
