// Template code frames through real videos: an export with the template switch on gets the
// code frames the layout fixes, the importer reads the project back into a new folder, and
// damaged code frames are repaired or refused.
#include "TPTestSupport.h"
#include "model/OpenProject.h"
#include "medialayer/MediaLayerFixture.h"
#include "support/BuildPaths.h"

#include "core/Env.h"
#include "engine/serial/Serializer.h"
#include "media/native/QVNative.h"
#include "mini/TPReader.h"
#include "mini/TemplateImporter.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/params/BaseParam.h"
#include "project/FileManager.h"
#include "project/ProjectFiles.h"
#include "media/QVAssetImage.h"

using namespace QvTest;
using namespace QvTest;
using Quorvel::Data::DataProjectSetting;

namespace {

// Drives template code frames through real video files by two routes. One runs the built program
// as a separate process to export a saved project folder and import the film again. The other
// draws codewords straight into an H.264 film, so that a test can choose the payload and the
// damage, and reads it in this process. Both routes end in comparing project text, which must come
// back unchanged. The fixture's open project is the source, and it has to be saved before an
// export, since the other process sees just what is on disk.
constexpr const char* kAppendKey = "_export_template_settings/_export_append_template";

// Gives -1 when the parameter is missing or of another class, so that case matches neither the 0
// nor the 1 the tests expect.
float AppendSwitch(const DataProjectSetting& s) {
    auto* p = dynamic_cast<Quorvel::Data::ConstParam*>(s.GetParam(kAppendKey).get());
    return p ? p->Value : -1.0f;
}

// The project as saved, with what a save or an import changes on purpose made equal.
std::string Normalised(const std::shared_ptr<NodeGroup>& root) {
    // Writes into the settings of the tree it is given, not into a copy. Checks of the GUID or the
    // switch have to come before this call, because afterwards both trees hold the same values.
    auto s = root->GetProp<DataProjectSetting>();
    s->ProjectGUID = "guid";
    s->TotalTimeUsed = 0.0f;
    s->Platform = "platform";
    if (auto* p = dynamic_cast<Quorvel::Data::ConstParam*>(s->GetParam(kAppendKey).get())) p->Value = 0.0f;
    return Engine::Serial::Serialize(*root);
}

// `white` white frames, then the code frames of `payload` once each, `damage` applied to each
// codeword before it is drawn.
void WriteCodeVideo(const std::string& path, const std::vector<std::uint8_t>& payload, int white,
                    const std::function<void(int, std::vector<std::uint8_t>&)>& damage = {}) {
    constexpr int w = 720, h = 720;
    qv_enc_params p{};
    p.path = path.c_str();
    p.width = w;
    p.height = h;
    p.fps = 30.0;
    p.codec = QV_CODEC_H264;
    p.crf = 23;
    p.preset = "ultrafast";
    p.pixel_format = QV_PIXEL_RGBA;
    // An ASSERT inside this helper leaves the helper, not the calling test, so a caller carries on
    // with whatever file there is.
    qv_enc* enc = qv_enc_open(&p);
    ASSERT_NE(enc, nullptr);
    // Every byte is 255, which makes the RGBA picture white and opaque: 720 * 720 * 4 = 2073600
    // bytes.
    std::vector<std::uint8_t> frame(static_cast<size_t>(w) * h * 4, 255);
    // Declared outside the loop because the code frames go on with the same numbering: after 3
    // white frames (0 to 2) the first code frame is number 3.
    std::int64_t index = 0;
    for (; index < white; ++index) ASSERT_TRUE(qv_enc_frame(enc, index, frame.data(), nullptr, 0));
    for (int k = 0; k < TPFormat::FrameCount(static_cast<int>(payload.size())); ++k) {
        auto cw = TPCoder::Codeword(payload, k);
        // The damage comes after the parity is in the codeword, so the reader meets real byte
        // errors. Damaging the payload before coding would give a valid codeword with other
        // contents.
        if (damage) damage(k, cw);
        frame = FrameOf(cw, w, h);
        ASSERT_TRUE(qv_enc_frame(enc, index++, frame.data(), nullptr, 0));
    }
    // The film has to be closed before a test opens it for reading.
    ASSERT_TRUE(qv_enc_close(enc));
}

class TemplateVideo : public MediaLayerTest {
protected:
    static int Run(const std::string& args, std::string* output) {
        int status = -1;
        *output = Shell(std::string("'") + QvTest::QuorvelBin() + "' " + args + " 2>&1", &status);
        return status;
    }
    // The open project as project `guid` named `name`, with the append-template switch on and
    // one image layer: a still written into the project's own media folder (`still`).
    void AppendingProject(const std::string& guid, const std::string& name, std::string& still) {
        const fs::path medias = fs::path(Quorvel::Env::ProjectBaseDir()) / guid / "Medias";
        fs::create_directories(medias);
        still = (medias / "still.png").string();
        ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=orange:s=64x64 -frames:v 1", still));
        ASSERT_TRUE(ImageLayer(*root, still, 0.5f));
        auto settings = root->GetProp<DataProjectSetting>();
        settings->ProjectName = name;
        settings->ProjectGUID = guid;
        dynamic_cast<Quorvel::Data::ConstParam&>(*settings->GetParam(kAppendKey)).Value = 1.0f;
    }
};

} // namespace

TEST_F(TemplateVideo, ExportAppendsTheCodeAndTheImporterGetsTheProjectBack) {
    const std::string guid = "7e3c0000-0000-4000-8000-0000000000a1";
    std::string still;
    ASSERT_NO_FATAL_FAILURE(AppendingProject(guid, "Carried Template", still));
    auto settings = root->GetProp<DataProjectSetting>();
    ASSERT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, false));
    const fs::path folder = settings->ProjectPath();

    TempDir out;
    const std::string film = out.File("film.mp4");
    std::string log;
    ASSERT_EQ(Run("--export '" + folder.string() + "' --out '" + film + "'", &log), 0) << log;

    // The frames: N video frames, then every code frame twice (E / fps < 2) or once with the last
    // one repeated.
    std::string qv;
    ASSERT_TRUE(Quorvel::Project::ProjectFiles::ReadAll(Quorvel::Project::ProjectFiles::FindProjectFile(folder), qv));
    const int total = static_cast<int>(Deflate(qv).size());
    const int frames = TPFormat::FrameCount(total);
    const bool doubled = TPCoder::Estimate(total) / 30.0 < 2.0;
    const int video = 15; // 0.5 s at 30 fps
    const int expected = video + (doubled ? 2 * frames : frames + 1);
    EXPECT_EQ(Probe("nb_read_frames", "v:0", film), "nb_read_frames=" + std::to_string(expected) + "\n") << log;

    // The export's code frames read cleanly, each frame's parity exact.
    const auto clean = Quorvel::MINI::TPReader::Read(film);
    ASSERT_EQ(clean.Status, TPReader::EResult::Succeed) << clean.Error;
    EXPECT_EQ(clean.Project, qv);
    EXPECT_EQ(clean.Frames, frames);
    EXPECT_EQ(clean.Corrected, 0);

    // One code frame as the video holds it, for a look.
    qv_vdec* d = qv_vdec_open(film.c_str(), 1.0f, 0);
    ASSERT_NE(d, nullptr);
    const std::uint8_t* px = qv_vdec_seek(d, (video + 0.25) / 30.0, 0, nullptr);
    ASSERT_NE(px, nullptr);
    // Independent of the reader: the cells at their fixed places make frame 0's codeword, with
    // exact parity and the header the layout gives.
    std::vector<std::uint8_t> cw(512, 0);
    for (int b = 0; b < 4096; ++b) {
        const std::uint8_t* cell = px + ((static_cast<size_t>(360 - 256 + 8 * (b / 64) + 4)) * 1280 +
                                         (640 - 256 + 8 * (b % 64) + 4)) *
                                            3;
        if (cell[0] + cell[1] + cell[2] >= 383)
            cw[static_cast<size_t>(b / 8)] |= static_cast<std::uint8_t>(0x80 >> (b % 8));
    }
    EXPECT_EQ(std::string(cw.begin(), cw.begin() + 21), TPCoder::HEADER(0, TPFormat::ChunkSize(total, 0), total));
    for (auto syndrome : ReedSolomon(64).Syndromes(cw)) ASSERT_EQ(syndrome, 0);
    const fs::path raw = out.Path() / "frame.rgb";
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(px), 1280 * 720 * 3);
    qv_vdec_close(d);
    const fs::path png = fs::path(QvTest::QuorvelBin()).parent_path() / "tp_code_frame.png";
    EXPECT_TRUE(Ffmpeg("-f rawvideo -pix_fmt rgb24 -s 1280x720 -i '" + raw.string() + "' -frames:v 1", png.string()));

    // Read back into a new project folder: the same project under a new GUID, switch off.
    ASSERT_EQ(Run("--import-template '" + film + "'", &log), 0) << log;
    const std::string marker = "imported: ";
    const auto at = log.find(marker);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string imported = log.substr(at + marker.size(), log.find('\n', at) - at - marker.size());
    ASSERT_NE(imported, folder.string());
    auto& files = Quorvel::Project::FileManager::Main();
    auto back = files.LoadRootByDir(imported);
    auto original = files.LoadRootByDir(folder.string());
    ASSERT_TRUE(back && original) << log;
    auto backSettings = back->GetProp<DataProjectSetting>();
    EXPECT_EQ(backSettings->ProjectGUID.size(), 36u);
    EXPECT_NE(backSettings->ProjectGUID, guid);
    EXPECT_EQ(fs::path(imported).filename(), backSettings->ProjectGUID);
    EXPECT_EQ(AppendSwitch(*backSettings), 0.0f);
    EXPECT_EQ(AppendSwitch(*original->GetProp<DataProjectSetting>()), 1.0f);
    EXPECT_EQ(Normalised(back), Normalised(original));
    // Its library picture is the video's first frame, as a saved project's picture is its own.
    {
        Quorvel::Native::QVAssetImage thumb;
        ASSERT_TRUE(thumb.Init((fs::path(imported) / Quorvel::Env::ThumbFileName).string())) << log;
        ASSERT_EQ(thumb.Pixels().size(), 64u * 64u * 4u);
        qv_vdec* first = qv_vdec_open(film.c_str(), 1.0f, 0);
        ASSERT_NE(first, nullptr);
        qv_video_info info{};
        ASSERT_TRUE(qv_vdec_info(first, &info));
        const std::uint8_t* frame = qv_vdec_seek(first, 0.0, 1, nullptr);
        ASSERT_NE(frame, nullptr);
        for (const auto& [x, y] : {std::pair{8, 8}, std::pair{32, 32}, std::pair{56, 40}}) {
            const std::uint8_t* want = frame + ((size_t(2 * y + 1) * info.height / 128) * info.width +
                                                size_t(2 * x + 1) * info.width / 128) *
                                                   3;
            const std::uint8_t* got = &thumb.Pixels()[(size_t(y) * 64 + x) * 4];
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 2) << x << "," << y;
        }
        qv_vdec_close(first);
    }

    // A video without code is refused with the reason.
    const std::string plain = out.File("plain.mp4");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=white:s=720x720:r=30:d=1 -c:v libx264", plain));
    EXPECT_EQ(Run("--import-template '" + plain + "'", &log), 1);
    EXPECT_NE(log.find("import failed: no template code was found"), std::string::npos) << log;
    EXPECT_EQ(Run("--import-template", &log), 2);
}

TEST_F(TemplateVideo, AFolderExportCarriesThatFoldersProjectNotTheProjectsFolderCopy) {
    const std::string guid = "7e3c0000-0000-4000-8000-0000000000a2";
    std::string still;
    ASSERT_NO_FATAL_FAILURE(AppendingProject(guid, "Moved Template", still));
    auto settings = root->GetProp<DataProjectSetting>();
    auto& files = Quorvel::Project::FileManager::Main();
    ASSERT_TRUE(files.SaveProject(false, false));

    // The folder moved out of the projects folder; the projects folder keeps another version.
    TempDir out;
    const fs::path moved = out.Path() / "moved";
    fs::copy(settings->ProjectPath(), moved, fs::copy_options::recursive);
    ASSERT_TRUE(ImageLayer(*root, still, 0.5f));
    ASSERT_TRUE(files.SaveProject(false, false));
    std::string carried, other;
    ASSERT_TRUE(
        Quorvel::Project::ProjectFiles::ReadAll(Quorvel::Project::ProjectFiles::FindProjectFile(moved), carried));
    ASSERT_TRUE(Quorvel::Project::ProjectFiles::ReadAll(
        Quorvel::Project::ProjectFiles::FindProjectFile(settings->ProjectPath()), other));
    ASSERT_NE(carried, other);

    const std::string film = out.File("film.mp4");
    std::string log;
    ASSERT_EQ(Run("--export '" + moved.string() + "' --out '" + film + "'", &log), 0) << log;
    EXPECT_EQ(log.find("template not appended"), std::string::npos) << log;
    const auto read = Quorvel::MINI::TPReader::Read(film);
    ASSERT_EQ(read.Status, TPReader::EResult::Succeed) << read.Error << "\n" << log;
    EXPECT_EQ(read.Project, carried);

    // With no copy in the projects folder at all, the folder still carries its own file.
    fs::remove_all(settings->ProjectPath());
    ASSERT_EQ(Run("--export '" + moved.string() + "' --out '" + film + "'", &log), 0) << log;
    EXPECT_EQ(log.find("template not appended"), std::string::npos) << log;
    EXPECT_EQ(Quorvel::MINI::TPReader::Read(film).Project, carried);
}

// Sets out the limits of the repair. With 64 parity bytes a Reed-Solomon codeword can be repaired
// for up to 32 wrong bytes at unknown places, so 32 damaged bytes must still read and 40 must be
// refused.
TEST_F(TemplateVideo, DamagedCodeFramesAreRepairedOrRefused) {
    const std::string text = ProjectLikeText(3000);
    const auto payload = Deflate(text);
    const int frames = TPFormat::FrameCount(static_cast<int>(payload.size()));
    // Three frames or more make frame 1 a full one that is neither the first nor the last.
    ASSERT_GE(frames, 3);
    const int lastSize = TPFormat::ChunkSize(static_cast<int>(payload.size()), frames - 1);
    ASSERT_LT(lastSize, 200) << "the last frame keeps padding for the test";
    struct Case {
        const char* what;
        // -1 equals no frame number, so that case leaves all the codewords whole.
        int frame;
        // The byte places the damage may fall on; count says how many of them are hit.
        std::vector<int> positions;
        int count;
        TPReader::EResult expect;
    };
    const Case cases[] = {
        {"clean", -1, {}, 0, TPReader::EResult::Succeed},
        {"6 bytes of a full frame", 1, Range(0, 512), 6, TPReader::EResult::Succeed},
        {"32 bytes of the last frame", frames - 1, Range(0, 512), 32, TPReader::EResult::Succeed},
        {"header digits of the first frame", 0, Range(3, 21), 5, TPReader::EResult::Succeed},
        {"40 bytes of a full frame", 1, Range(0, 512), 40, TPReader::EResult::CodeCorrupt},
        {"40 bytes of the last frame", frames - 1, Range(0, 512), 40, TPReader::EResult::CodeCorrupt},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string file = dir.File("code.mp4");
        // Each case writes over the same film and damages one frame, leaving the others to be read
        // as drawn.
        WriteCodeVideo(file, payload, 3, [&](int k, std::vector<std::uint8_t>& cw) {
            if (k == c.frame) DamageBytes(cw, c.positions, c.count);
        });
        const auto result = TPReader::Read(file);
        EXPECT_EQ(result.Status, c.expect) << c.what << ": " << result.Error;
        if (c.expect == TPReader::EResult::Succeed) {
            EXPECT_EQ(result.Project, text) << c.what;
            // At least, not exactly: the compression may add wrong bytes of its own to those
            // damaged here.
            EXPECT_GE(result.Corrected, c.count) << c.what;
        } else {
            // A refused film gives no part of the project, even though its other frames were
            // readable.
            EXPECT_TRUE(result.Project.empty()) << c.what;
            // The message names the damaged frame, counted from 0 as in the table.
            EXPECT_NE(result.Error.find("code frame " + std::to_string(c.frame) + " of"), std::string::npos)
                << result.Error;
        }
    }
    // The code cut off: nothing but the white frames.
    const std::string file = dir.File("cut.mp4");
    WriteCodeVideo(file, {}, 40);
    EXPECT_EQ(TPReader::Read(file).Status, TPReader::EResult::NoCode);
}

// A project read from a video is untrusted: it passes the project loader's checks.
TEST_F(TemplateVideo, CarriedProjectsPassTheLoadersChecks) {
    auto settings = root->GetProp<DataProjectSetting>();
    // The name holds path steps on purpose: the project file takes its name from the settings, and
    // the last part of the test looks at where that file ends up.
    settings->ProjectName = "../../escaped";
    settings->ProjectGUID = "7e3c0000-0000-4000-8000-0000000000a2";
    const std::string json = Engine::Serial::Serialize(*root);
    // A class name the registry does not know: for the whole project, and for one of its members.
    std::string foreignRoot = json;
    // Position 1 is just past the opening brace, so this becomes the first key of the whole
    // project object.
    foreignRoot.insert(1, "\"$type\":\"System.Diagnostics.Process, System\",");
    const auto type = json.find("\"$type\":\"");
    ASSERT_NE(type, std::string::npos);
    std::string foreignMember = json;
    // 9 is the length of the searched text up to and including the quote before the class name, so
    // the replacement below swaps the name and leaves both quotes standing.
    const size_t name = type + 9;
    foreignMember.replace(name, json.find('"', name) - name, "System.Diagnostics.Process, System");

    TempDir dir;
    const std::string video = dir.File("carried.mp4");
    std::string error;
    WriteCodeVideo(video, Deflate(foreignRoot), 2);
    // A refusal is an empty folder name together with a reason in error.
    EXPECT_EQ(Quorvel::MINI::TemplateImporter::ImportNew(video, &error), "");
    EXPECT_NE(error.find("deserialize project code error"), std::string::npos) << error;
    WriteCodeVideo(video, Deflate(foreignMember), 2);
    const std::string dropped = Quorvel::MINI::TemplateImporter::ImportNew(video, &error);
    ASSERT_FALSE(dropped.empty()) << error;
    std::string saved;
    ASSERT_TRUE(
        Quorvel::Project::ProjectFiles::ReadAll(Quorvel::Project::ProjectFiles::FindProjectFile(dropped), saved));
    // The unknown class is never built: its element is carried through as the text it was, as the
    // project loader keeps whatever this build cannot read.
    EXPECT_NE(saved.find("System.Diagnostics"), std::string::npos) << "the unreadable element is kept";
    // The file written by the import must itself open again, with the kept element still in it.
    EXPECT_TRUE(Quorvel::Project::FileManager::ReadProjectFile(Quorvel::Project::ProjectFiles::FindProjectFile(dropped),
                                                               &error))
        << error;

    WriteCodeVideo(video, Deflate(json), 2);
    const std::string folder = Quorvel::MINI::TemplateImporter::ImportNew(video, &error);
    ASSERT_FALSE(folder.empty()) << error;
    const fs::path file = Quorvel::Project::ProjectFiles::FindProjectFile(folder);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.parent_path(), fs::path(folder)) << "the name cannot lead out of the project folder";
    EXPECT_TRUE(Quorvel::Project::ProjectFiles::IsInside(Quorvel::Env::ProjectBaseDir(), file));
    EXPECT_FALSE(fs::exists(fs::path(Quorvel::Env::ProjectBaseDir()).parent_path().parent_path() / "escaped.qv"));
    // The import makes its folder without becoming the current project, so the very same root
    // object must still be open.
    EXPECT_EQ(Quorvel::OpenProject::Current().Root, root) << "the open project stays open";
}
