#include "model/nodes/DataProjectSetting.h"

#include "core/Config.h"
#include "core/Env.h"
#include "core/Extension.h"
#include "core/DeviceId.h"
#include "model/params/ParamTable.h"
#include "model/params/ParamServices.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace Quorvel::Data {

QV_SERIAL_REGISTER(DataProjectSetting, "Quorvel.Data.DataProjectSetting", NData) {
    b.Field("NodeColorIndex", &DataProjectSetting::NodeColorIndex);
    b.Field("ProjectName", &DataProjectSetting::ProjectName);
    b.Field("ProjectGUID", &DataProjectSetting::ProjectGUID);
    b.Field("Platform", &DataProjectSetting::Platform);
    b.Field("DataVersion", &DataProjectSetting::DataVersion);
    b.Field("AppVersion", &DataProjectSetting::AppVersion);
    b.Field("IsExample", &DataProjectSetting::IsExample);
    b.Field("TotalTimeUsed", &DataProjectSetting::TotalTimeUsed);
    b.Field("DeviceIdentifier", &DataProjectSetting::DeviceIdentifier);
    b.Field("CreationTime", &DataProjectSetting::CreationTime);
}

namespace {

std::string PlatformName() {
    switch (Env::Platform()) {
    case EPlatform::Windows: return "WindowsPlayer";
    case EPlatform::Mac: return "OSXPlayer";
    case EPlatform::Android: return "Android";
    case EPlatform::Iphone: return "IPhonePlayer";
    case EPlatform::Linux: break;
    }
    return "LinuxPlayer";
}

// Local time as "yyyy-MM-ddTHH:mm:ss.fffffff+hh:mm".
std::string NowLocalIso() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const long ticks = static_cast<long>(duration_cast<nanoseconds>(now.time_since_epoch()).count() % 1000000000 / 100);
    const long offset = local.tm_gmtoff;
    const char sign = offset < 0 ? '-' : '+';
    const long off = offset < 0 ? -offset : offset;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07ld%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ticks, sign, off / 3600,
                  (off % 3600) / 60);
    return buf;
}

float SecondsSinceStart() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

DataProjectSetting::DataProjectSetting() = default;

DataProjectSetting::DataProjectSetting(Logic::NodeBase* node) : NData(node) {
    ProjectName = Extension::LocString("_Untitled");
    Platform = PlatformName();
    DataVersion = Env::DataVersion;
    AppVersion = Env::AppVersion;
    DeviceIdentifier = DeviceId::Get();
    CreationTime = NowLocalIso();
    OpenTime = SecondsSinceStart();

    ParamTable t(*this);
    t.ConstChoice("_resolution_preset", 0,
                  {"16:9|Icon:Texture/R0", "9:16|Icon:Texture/R1", "1:1|Icon:Texture/R2", "_Custom"});
    const float maxRes = static_cast<float>(Config::GetMaxRes());
    auto res = t.Add(std::make_shared<PResConst>("_resolution", this)).ShownWhen("_resolution_preset", {3});
    for (const auto& [key, v] : {std::pair{"_resolution_width", 1280.0f}, {"_resolution_height", 720.0f}}) {
        auto side = std::make_shared<PFloatConst>(key, v, 64.0f, maxRes, this);
        side->Clamp = true;
        side->MultipleOf2 = true;
        res->Add(side);
    }
    t.ConstFloat("_fps", 30.0f, 10.0f, 60.0f).Clamp();
    t.ConstChoice("_preview_resolution", 1, {"100%", "50%", "25%", "10%"});
    t.ConstChoice("_preview_render_mode", 0, {"_current_node", "_all_nodes"});
    auto audio = t.List("_audio_settings");
    audio.Self().Icon("audio");
    audio.ConstChoice("_audio_sample_rate", 2, {"_24000Hz", "_32000Hz", "_44100Hz", "_48000Hz"});
    audio.ConstChoice("_audio_bit_rate", 4,
                      {"_32_kbps", "_64_kbps", "_128_kbps", "_192_kbps", "_256_kbps", "_320_kbps", "_448_kbps"});
    t.ConstChoice("_export_codec", 0, {Extension::LocString("_h264"), Extension::LocString("_hevc")});
    t.ConstChoice("_export_quality_preset", 2, {"_low", "_medium", "_high", "_veryhigh", "_custom"});
    t.ConstChoice("_export_resolution_preset", 0, {"720P", "1080P"});
    t.ConstChoice("_export_compression_preset", 1,
                  {"_ultrafast", "_veryfast", "_fast", "_medium", "_slow", "_veryslow"});
    t.ConstChoice("_export_h264_profile", 2, {"_baseline", "_main", "_high"});
    t.ConstFloat("_export_crf", 17.0f, 5.0f, 50.0f).Clamp().SnapToInt();
    t.ConstFloat("_export_video_bitrate", 15.0f, 0.19f, 100.0f).Clamp();
    auto tpl = t.List("_export_template_settings", "_export_append_template");
    tpl.Self().Icon("qr_code");
    tpl.ConstSwitch("_export_append_template");
}

std::string DataProjectSetting::ProjectPath() const {
    if (!ReadFolder.empty()) return ReadFolder;
    return (std::filesystem::path(Env::ProjectBaseDir()) / ProjectGUID).string();
}

} // namespace Quorvel::Data
