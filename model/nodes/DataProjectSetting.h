#pragma once
// The project's identity and project-wide settings (output size, frame rate, preview quality,
// audio format, export encoder options), held by the root group.
#include "engine/serial/Version.h"
#include "model/params/NData.h"

#include <string>

namespace Quorvel::Data {

class DataProjectSetting : public NData {
    QV_SERIAL_CLASS(DataProjectSetting)
    // Reading form: empty texts and no parameters (the file supplies them).
    DataProjectSetting();
    explicit DataProjectSetting(Logic::NodeBase* node);

    std::int32_t NodeColorIndex = 0;
    std::string ProjectName;
    std::string ProjectGUID;
    std::string Platform;
    Engine::Serial::Version DataVersion;
    Engine::Serial::Version AppVersion;
    bool IsExample = false;
    float TotalTimeUsed = 0.0f;
    std::string DeviceIdentifier;
    std::string CreationTime; // local date and time, ISO 8601 with offset
    float OpenTime = 0.0f;    // not stored
    // Not stored: the folder of a project read where it lies, outside the library (a run that
    // only plays it); empty for a project of the library.
    std::string ReadFolder;

    // The read folder when there is one, else Env.ProjectBaseDir joined with ProjectGUID.
    std::string ProjectPath() const;
};

} // namespace Quorvel::Data
