#pragma once
// A user report as the report service takes it: a summary, screenshots, attachments, dimensions
// and fields, with the device metadata the client adds itself. Written as one JSON document.
#include <string>
#include <utility>
#include <vector>

namespace Quorvel {

struct UserReport {
    struct Screenshot {
        int FrameNumber = 0;
        std::string PngBase64;
    };
    struct Attachment {
        std::string Name, FileName, ContentType;
        std::string Data; // the bytes
    };
    using NameValue = std::pair<std::string, std::string>;

    std::string ProjectId;
    std::string Summary;
    std::vector<Screenshot> Screenshots;
    std::vector<Attachment> Attachments;
    std::vector<NameValue> Dimensions;
    std::vector<NameValue> Fields;
    std::vector<NameValue> DeviceMetadata;

    // The device value `name` the client filled in, or "" when there is none.
    std::string DeviceValue(const std::string& name) const;
    // {"projectId", "summary", "screenshots": [{"frameNumber", "pngBase64"}], "attachments":
    // [{"name", "fileName", "contentType", "dataBase64"}], "dimensions", "fields",
    // "deviceMetadata": [{"name", "value"}]}.
    std::string ToJson() const;

    static std::string Base64(const std::string& bytes);
};

} // namespace Quorvel
