// A project of a video, a still image and a tone, saved to its folder and exported by
// `quorvel --export`; the file is checked with ffprobe and decoded back.
#include "support/BuildPaths.h"
#include "MediaLayerFixture.h"
#include "support/PhoneMedia.h"

#include "core/Env.h"
#include "engine/platform/Platform.h"
#include "model/nodes/DataProjectSetting.h"
#include "engine/scene/Templates.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "project/FileManager.h"
#include "project/MediaRegistry.h"
#include "support/ModelFiles.h"
#include "model/nodes/DataTransform.h"
#include "model/params/PFloat.h"

#include <iterator>
#include <vector>

#include <array>
#include <fstream>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace QvTest;

namespace {

class ExportCommand : public MediaLayerTest {
protected:
    // Saves the open project (root) with its media copied into the project's "Medias" folder.
    fs::path SaveProject(const std::string& guid) {
        auto settings = root->GetProp<Quorvel::Data::DataProjectSetting>();
        settings->ProjectName = "Three Layers";
        settings->ProjectGUID = guid;
        EXPECT_TRUE(Quorvel::Project::FileManager::Main().SaveProject(false, false));
        return settings->ProjectPath();
    }

    // The media folder of the project of `guid`, made.
    static fs::path MediaFolder(const std::string& guid) {
        const fs::path medias = fs::path(Quorvel::Env::ProjectBaseDir()) / guid / "Medias";
        fs::create_directories(medias);
        return medias;
    }
    // Exports the saved project `folder` to `name` in `out`: the film, or "" (the log reported)
    // when the export fails.
    static std::string ExportFilm(const fs::path& folder, const TempDir& out, const std::string& name) {
        const std::string file = out.File(name);
        std::string log;
        const int status = Export("'" + folder.string() + "' --out '" + file + "'", &log);
        EXPECT_EQ(status, 0) << log;
        return status == 0 ? file : "";
    }

    static int Export(const std::string& args, std::string* output = nullptr) {
        int status = -1;
        std::string out = Shell(std::string("'") + QvTest::QuorvelBin() + "' --export " + args + " 2>&1", &status);
        if (output) *output = out;
        return status;
    }
};

} // namespace

TEST_F(ExportCommand, ExportsASavedProjectToH264AndAac) {
    const std::string guid = "5a1e0000-0000-4000-8000-00000000e2e1";
    const fs::path medias = fs::path(Quorvel::Env::ProjectBaseDir()) / guid / "Medias";
    fs::create_directories(medias);
    const std::string clip = (medias / "clip.mp4").string(), still = (medias / "still.png").string(),
                      tone = (medias / "tone.wav").string();
    ASSERT_TRUE(
        Ffmpeg("-f lavfi -i testsrc=s=320x180:r=30:d=10 -c:v libx264 -preset ultrafast -pix_fmt yuv420p", clip));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=red:s=64x64 -frames:v 1", still));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=10 -ac 2", tone));

    auto v = VideoLayer(*root, clip);
    ASSERT_TRUE(v->AssetVideo->Handle());
    ASSERT_TRUE(ImageLayer(*root, still, 4.0f));
    auto audio = std::make_shared<Quorvel::Native::QVAssetAudio>();
    ASSERT_TRUE(audio->Init(tone));
    root->AddChild(Node::New<NodeMediaAudio>(audio));
    ASSERT_NEAR(root->GetTimeLineDuration(), 10.0f, 0.05f);
    const fs::path folder = SaveProject(guid);

    TempDir out;
    const std::string file = out.File("film.mp4");
    std::string log;
    ASSERT_EQ(Export("'" + folder.string() + "' --out '" + file + "'", &log), 0) << log;
    EXPECT_NE(log.find("progress: 50%"), std::string::npos) << log;
    ASSERT_TRUE(fs::exists(file));

    EXPECT_EQ(Probe("codec_name,profile,width,height,r_frame_rate,nb_read_frames", "v:0", file),
              "codec_name=h264\nprofile=High\nwidth=1280\nheight=720\nr_frame_rate=30/1\nnb_read_frames=300\n");
    EXPECT_EQ(Probe("codec_name,sample_rate,channels", "a:0", file), "codec_name=aac\nsample_rate=44100\nchannels=2\n");

    // The tone is in the mix: a steady level on both channels in the middle of the film.
    auto heard = LoadedAudio(file);
    auto pcm = heard->PCM();
    ASSERT_TRUE(pcm);
    double left = 0, right = 0;
    const size_t from = 44100 * 2 * 5, count = 44100;
    for (size_t i = from; i < from + 2 * count && i + 1 < pcm->size(); i += 2) {
        left += (*pcm)[i] * (*pcm)[i];
        right += (*pcm)[i + 1] * (*pcm)[i + 1];
    }
    EXPECT_GT(std::sqrt(left / count), 0.05) << "the tone (amplitude 1/8) is heard\n" << log;
    EXPECT_NEAR(std::sqrt(left / count), std::sqrt(right / count), 0.02);

    // The picture: the video fills the frame at 6 s (the test pattern is far from black).
    Quorvel::Native::QVAssetVideo back(1.0f, nullptr);
    ASSERT_TRUE(back.Init(file));
    back.FetchAhead = true;
    back.SeekTo(6.0, false);
    const std::uint8_t* px = back.dataPtr();
    ASSERT_NE(px, nullptr);
    long sum = 0;
    for (int i = 0; i < back.Width * back.Height * 3; i += 97) sum += px[i];
    EXPECT_GT(sum / (back.Width * back.Height * 3 / 97), 40) << "the video layer was drawn";
}

// A layer whose opacity an audio band drives shows while the sound plays and not in the silence
// after it: the export reads the project's sound as the editor does.
TEST_F(ExportCommand, AnAudioBandDrivesItsParameterInTheExport) {
    const std::string guid = "5a1e0000-0000-4000-8000-00000000e2ea";
    const fs::path medias = fs::path(Quorvel::Env::ProjectBaseDir()) / guid / "Medias";
    fs::create_directories(medias);
    const std::string still = (medias / "still.png").string(), noise = (medias / "noise.wav").string();
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=white:s=64x64 -frames:v 1", still));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i anoisesrc=d=1.5:c=white:a=0.8:r=44100 -af apad=whole_dur=3 -ac 2", noise));

    auto image = ImageLayer(*root, still, 3.0f);
    ASSERT_TRUE(image);
    auto* opacity = dynamic_cast<Quorvel::Data::PFloat*>(image->Transform()->GetParam("_opacity").get());
    ASSERT_TRUE(opacity);
    opacity->Set(0.0f, false);
    opacity->BandEnabled = true;
    opacity->BandAmpMult()->Set(1.0f, false);
    opacity->BandAmplitude()->Set(10.0f, false); // the noise's band alone moves it a few hundredths
    auto audio = std::make_shared<Quorvel::Native::QVAssetAudio>();
    ASSERT_TRUE(audio->Init(noise));
    root->AddChild(Node::New<NodeMediaAudio>(audio));
    const fs::path folder = SaveProject(guid);

    TempDir out;
    const std::string file = out.File("band.mp4");
    std::string log;
    ASSERT_EQ(Export("'" + folder.string() + "' --out '" + file + "'", &log), 0) << log;
    // The mean brightness of the frame at `t` seconds.
    const auto brightness = [&](const std::string& t) {
        const std::string raw = out.File("frame-" + t + ".gray");
        EXPECT_TRUE(Ffmpeg("-ss " + t + " -i '" + file + "' -frames:v 1 -s 64x36 -f rawvideo -pix_fmt gray", raw));
        std::ifstream in(raw, std::ios::binary);
        std::vector<unsigned char> px((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        double sum = 0;
        for (unsigned char v : px) sum += v;
        return px.empty() ? -1.0 : sum / static_cast<double>(px.size());
    };
    const double loud = brightness("0.5"), quiet = brightness("2.5");
    EXPECT_GT(loud, quiet + 10.0) << "loud " << loud << ", quiet " << quiet;
}

TEST_F(ExportCommand, FailuresSayWhyAndLeaveNoFile) {
    TempDir dir;
    std::string log;
    EXPECT_EQ(Export("'" + dir.File("nowhere") + "'", &log), 1);
    EXPECT_NE(log.find("export failed: no project folder"), std::string::npos) << log;

    fs::create_directories(dir.Path() / "empty");
    EXPECT_EQ(Export("'" + dir.File("empty") + "'", &log), 1);
    EXPECT_NE(log.find("export failed: can't load project:"), std::string::npos) << log;

    const std::string guid = "5a1e0000-0000-4000-8000-00000000e2e2";
    const fs::path folder = SaveProject(guid);
    const std::string lost = dir.File("missing-folder/film.mp4");
    EXPECT_EQ(Export("'" + folder.string() + "' --out '" + lost + "'", &log), 1);
    EXPECT_NE(log.find("export failed:"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(lost));

    EXPECT_EQ(Export("", &log), 2) << "no folder named";
    EXPECT_NE(log.find("usage: quorvel --export FOLDER"), std::string::npos) << log;
}

// The project's id, as the library names its folder, is enough; what is no project of the library
// is refused with the reason.
TEST_F(ExportCommand, ABareProjectIdExportsTheLibrarysProject) {
    const std::string guid = "5a1e0000-0000-4000-8000-00000000e2e6";
    const fs::path medias = fs::path(Quorvel::Env::ProjectBaseDir()) / guid / "Medias";
    fs::create_directories(medias);
    const std::string still = (medias / "still.png").string();
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=green:s=40x30 -frames:v 1", still));
    ASSERT_TRUE(ImageLayer(*root, still, 1.0f));
    SaveProject(guid);
    const std::string data = "--data-dir '" + Engine::Platform::PersistentDataPath() + "'";

    TempDir out;
    const std::string file = out.File("film.mp4");
    std::string log;
    ASSERT_EQ(Export(guid + " --out '" + file + "' " + data, &log), 0) << log;
    EXPECT_NE(log.find("exported: " + file), std::string::npos) << log;
    EXPECT_EQ(Probe("nb_read_frames", "v:0", file), "nb_read_frames=30\n");

    fs::create_directories(fs::path(Quorvel::Env::ProjectBaseDir()) / "no-project-here" / "deeper");
    const struct {
        const char* what;
        std::string arg;
    } refused[] = {
        {"an id the library lacks", "5a1e0000-0000-4000-8000-0000000000ff"},
        {"a folder deeper in the library's folder", "no-project-here/deeper"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Export("'" + c.arg + "' --out '" + out.File("other.mp4") + "' " + data, &log), 1) << c.what;
        EXPECT_NE(log.find("export failed: no project folder at " + c.arg), std::string::npos) << c.what << log;
        EXPECT_FALSE(fs::exists(out.File("other.mp4"))) << c.what;
    }
}

TEST_F(ExportCommand, AFreshDataFolderGetsTheDefaultFontsBeforeTheExport) {
    const std::string guid = "5a1e0000-0000-4000-8000-00000000e2e5";
    const fs::path folder = SaveProject(guid);
    TempDir fresh, out;
    const fs::path data = fresh.Path() / "data";
    std::string log;
    ASSERT_EQ(Export("'" + folder.string() + "' --out '" + out.File("film.mp4") + "' --data-dir '" + data.string() +
                         "'",
                     &log),
              0)
        << log;
    // Text layers open the data folder's default font; the build ships no font folder here, so
    // the installed stand-in is linked in (or the shipped one copied where a build has it).
    EXPECT_TRUE(fs::exists(data / "Fonts" / "English" / "Roboto.ttf")) << log;
    EXPECT_EQ(log.find("can't open font file"), std::string::npos) << log;
}

TEST_F(ExportCommand, AMissingMediaFileLeavesAnEmptyLayerAndTheExportGoesOn) {
    const std::string guid = "5a1e0000-0000-4000-8000-00000000e2e3";
    const fs::path medias = fs::path(Quorvel::Env::ProjectBaseDir()) / guid / "Medias";
    fs::create_directories(medias);
    const std::string clip = (medias / "gone.mp4").string(), still = (medias / "still.png").string();
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=64x48:r=30:d=1 -c:v libx264", clip));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:s=40x30 -frames:v 1", still));
    auto v = VideoLayer(*root, clip);
    ASSERT_TRUE(v->AssetVideo->Handle());
    ASSERT_TRUE(ImageLayer(*root, still, 1.0f));
    const fs::path folder = SaveProject(guid);
    v->AssetVideo->Dispose();
    fs::remove(clip);

    TempDir out;
    const std::string file = out.File("film.mp4");
    std::string log;
    ASSERT_EQ(Export("'" + folder.string() + "' --out '" + file + "'", &log), 0) << log;
    EXPECT_NE(log.find("media not found: " + clip), std::string::npos) << log;
    EXPECT_EQ(Probe("nb_read_frames", "v:0", file), "nb_read_frames=30\n");
}

TEST_F(ExportCommand, TheVideoNeverReplacesTheProjectAndProgressStartsAtNothing) {
    const std::string guid = "5a1e0000-0000-4000-8000-00000000e2e4";
    const fs::path medias = fs::path(Quorvel::Env::ProjectBaseDir()) / guid / "Medias";
    fs::create_directories(medias);
    const std::string still = (medias / "still.png").string();
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:s=40x30 -frames:v 1", still));
    ASSERT_TRUE(ImageLayer(*root, still, 1.0f));
    const fs::path folder = SaveProject(guid);
    const fs::path project = folder / "Three Layers.qv";
    auto read = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string saved = read(project);
    std::string log;
    // Not written yet, the backup and another project file are the project's all the same: the
    // next save would write over the video, or open it as the project.
    for (const fs::path& out : {folder / "backup", folder / "Other.qv"}) {
        ASSERT_FALSE(fs::exists(out));
        EXPECT_EQ(Export("'" + folder.string() + "' --out '" + out.string() + "'", &log), 1) << out;
        EXPECT_NE(log.find("export failed: --out would overwrite the project"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(out));
    }
    for (const fs::path& out : {project, folder / "backup", medias / "film.mp4", medias / "still.png"}) {
        if (out.filename() == "backup") std::ofstream(out) << saved;
        EXPECT_EQ(Export("'" + folder.string() + "' --out '" + out.string() + "'", &log), 1) << out;
        EXPECT_NE(log.find("export failed: --out would overwrite the project"), std::string::npos) << log;
    }
    EXPECT_EQ(read(project), saved);
    EXPECT_FALSE(fs::exists(medias / "film.mp4"));

    TempDir out;
    ASSERT_EQ(Export("'" + folder.string() + "' --out '" + out.File("film.mp4") + "'", &log), 0) << log;
    EXPECT_NE(log.find("progress: 0% (frame 0)"), std::string::npos) << log;
    EXPECT_LT(log.find("progress: 0%"), log.find("progress: 50%")) << log;
}

TEST_F(ExportCommand, RefusesWhatTheEditorRefusesAndNamesTheEncodersReason) {
    // A layer listed twice: the editor refuses to open the project, so no video is made of it.
    const std::string guid = "5a1e0000-0000-4000-8000-00000000e2e5";
    auto layer = Node::New<Node>(Quorvel::Logic::ENode::Normal);
    root->AddChild(layer);
    root->ChildList->push_back(layer);
    const fs::path folder = SaveProject(guid);
    root->ChildList->pop_back();
    TempDir out;
    std::string log;
    EXPECT_EQ(Export("'" + folder.string() + "' --out '" + out.File("film.mp4") + "'", &log), 1) << log;
    EXPECT_NE(log.find("export failed: project onfix error:"), std::string::npos) << log;
    EXPECT_NE(log.find("is in the tree twice"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(out.File("film.mp4")));

    // An encoder that cannot start says why, not only that it did not.
    const fs::path good = SaveProject("5a1e0000-0000-4000-8000-00000000e2e6");
    EXPECT_EQ(Export("'" + good.string() + "' --out /proc/film.mp4", &log), 1) << log;
    EXPECT_NE(log.find("export failed: can't init encoder, please check error log. ([QVLog]encoder: cannot create"),
              std::string::npos)
        << log;
}

TEST_F(ExportCommand, AModelTheImporterRefusesIsLeftOutAndTheProjectStillExports) {
    const std::string guid = "5a1e0000-0000-4000-8000-00000000e2e6";
    const fs::path project = fs::path(Quorvel::Env::ProjectBaseDir()) / guid;
    const fs::path models = project / Quorvel::Env::LocalModelFolderName;
    fs::create_directories(models);
    fs::create_directories(project / "Medias");
    const std::string still = (project / "Medias" / "still.png").string();
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=blue:s=40x30 -frames:v 1", still));
    ASSERT_TRUE(ImageLayer(*root, still, 1.0f));
    // A node tree 20,000 levels deep: the importer would recurse past the stack at every open.
    std::ofstream(models / "tri.bin", std::ios::binary) << QvTest::TriangleBytes();
    std::ofstream(models / "tower.gltf") << QvTest::ChainGltf(20000, "tri.bin");
    // The layer gets its view and stored prop as in the editor.
    Quorvel::Logic::ViewServices::Get().Instantiate = [](const std::string& name, auto cb) {
        cb(Engine::Templates::Instantiate(name));
    };
    auto model = Node::New<Quorvel::Logic::NodeViewModelCustom>((models / "tower.gltf").string());
    Quorvel::Logic::ViewServices::Reset();
    ASSERT_FALSE(model->Props->empty());
    model->Name = "Tower";
    model->TimeLine->Duration = 1.0f;
    root->AddChild(model);
    const fs::path folder = SaveProject(guid);

    TempDir out;
    const std::string file = out.File("film.mp4");
    // With the log on the terminal, to see the refusal.
    int status = -1;
    const std::string log = Shell(std::string("env -u QUORVEL_LOG_QUIET '") + QvTest::QuorvelBin() + "' --export '" +
                                      folder.string() + "' --out '" + file + "' 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find("the model of layer \"Tower\" was not read"), std::string::npos) << log;
    EXPECT_NE(log.find("levels deep"), std::string::npos) << log;
    EXPECT_NE(Probe("nb_read_frames", "v:0", file), "") << "the video was written";
}

// A portrait phone clip (stored landscape, a display matrix of a quarter turn) exported in a
// portrait project: the film shows it as ffmpeg itself shows the clip, upright.
TEST_F(ExportCommand, APortraitPhoneClipExportsUprightAsFfmpegShowsIt) {
    for (const int degrees : {90, 270}) {
        SCOPED_TRACE(degrees);
        const std::string guid = degrees == 90 ? "5a1e0000-0000-4000-8000-00000000e290"
                                               : "5a1e0000-0000-4000-8000-00000000e270";
        const fs::path medias = MediaFolder(guid);
        const std::string made = QuarteredPhoneClip(degrees);
        ASSERT_FALSE(made.empty()) << "ffmpeg could not make the clip";
        const std::string clip = (medias / "portrait.mp4").string();
        fs::copy_file(made, clip, fs::copy_options::overwrite_existing);
        const RgbPicture upright = FfmpegFrame(clip, 0.5, 48, 64);
        ASSERT_EQ(upright.width, 48) << "ffmpeg could not read the clip back";

        QvTest::ProjectTree::Close();
        root = QvTest::ProjectTree::Open();
        auto settings = root->GetProp<Quorvel::Data::DataProjectSetting>();
        settings->GetParam("_resolution_preset")->Set(1.0f, false); // portrait
        auto v = VideoLayer(*root, clip);
        ASSERT_TRUE(v->AssetVideo->Handle());
        const fs::path folder = SaveProject(guid);

        TempDir out;
        const std::string file = ExportFilm(folder, out, "portrait-film.mp4");
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(Probe("width,height", "v:0", file), "width=720\nheight=1280\n");
        EXPECT_TRUE(SameQuarters(FfmpegFrame(file, 0.5, 48, 64), upright));
    }
}

// A phone's variable-rate clip whose pictures come slower towards its end and stop a second
// before its sound: the layer, and so the film, lasts as long as the sound, heard to its end.
TEST_F(ExportCommand, AVariableRateClipsLayerLastsAsLongAsItsSound) {
    const std::string guid = "5a1e0000-0000-4000-8000-00000000e2f1";
    const std::string clip = (MediaFolder(guid) / "vfr.mp4").string();
    // 30 frames a second for 1 s, then 5 a second up to 2 s; the tone runs 3 s.
    ASSERT_TRUE(
        Ffmpeg("-f lavfi -i testsrc=s=64x48:r=30:d=2 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 "
               "-vf \"trim=end_frame=36,setpts='if(lt(N,30),N/30,1+(N-30)/5)/TB'\" -vsync vfr "
               "-c:v libx264 -pix_fmt yuv420p -c:a aac",
               clip));
    ASSERT_NE(Probe("avg_frame_rate", "v:0", clip), Probe("r_frame_rate", "v:0", clip)) << "a variable rate";

    // The layer the media import makes, with the clip's sound.
    auto v = std::dynamic_pointer_cast<NodeMediaVideo>(
        Quorvel::Project::MediaRegistry::MakeMediaNode(Quorvel::Logic::EMedia::Video, clip));
    ASSERT_TRUE(v && v->AssetVideo->Handle() && v->AssetAudio);
    root->AddChild(v);
    EXPECT_NEAR(v->GetTimeLineDuration(), 3.0f, 0.05f);
    EXPECT_NEAR(root->GetTimeLineDuration(), 3.0f, 0.05f);
    const fs::path folder = SaveProject(guid);

    TempDir out;
    const std::string file = ExportFilm(folder, out, "vfr-film.mp4");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Probe("nb_read_frames", "v:0", file), "nb_read_frames=90\n");
    // The tone is heard in the film's last half second, after the clip's last picture.
    auto heard = LoadedAudio(file);
    auto pcm = heard->PCM();
    ASSERT_TRUE(pcm);
    double energy = 0;
    const size_t from = 44100 * 2 * 2 + 44100, count = 44100 / 4;
    ASSERT_GT(pcm->size(), from + 2 * count);
    for (size_t i = from; i < from + 2 * count; i += 2) energy += (*pcm)[i] * (*pcm)[i];
    EXPECT_GT(std::sqrt(energy / count), 0.05) << "the end of the sound is kept";
}

// A camera's clip with 5.1 sound, six tones at full scale: folded to the film's stereo, its peak
// stays at full scale and its level is kept.
TEST_F(ExportCommand, SurroundSoundExportsWithinFullScale) {
    const std::string guid = "5a1e0000-0000-4000-8000-00000000e251";
    const std::string clip = (MediaFolder(guid) / "surround.mov").string();
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=64x48:r=30:d=2 -f lavfi -i \"aevalsrc=sin(2*PI*300*t)|sin(2*PI*410*t)|"
                       "sin(2*PI*520*t)|sin(2*PI*630*t)|sin(2*PI*740*t)|sin(2*PI*850*t):c=5.1:s=48000:d=2\" "
                       "-c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le",
                       clip));
    auto v = std::dynamic_pointer_cast<NodeMediaVideo>(
        Quorvel::Project::MediaRegistry::MakeMediaNode(Quorvel::Logic::EMedia::Video, clip));
    ASSERT_TRUE(v && v->AssetAudio);
    root->AddChild(v);
    const fs::path folder = SaveProject(guid);

    TempDir out;
    const std::string file = ExportFilm(folder, out, "surround-film.mp4");
    ASSERT_FALSE(file.empty());
    // Read back as the program reads sound (floats, nothing cut): folded without scaling, the
    // sides would reach +4.6 dBFS.
    auto heard = LoadedAudio(file);
    auto pcm = heard->PCM();
    ASSERT_TRUE(pcm && !pcm->empty());
    float peak = 0.0f;
    for (float x : *pcm) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, 1.02f) << "full scale, give or take the coder's ripple";
    EXPECT_GT(peak, 0.5f) << "the level is kept";
}
