#pragma once
// The window benchmark's everyday project: five layers of a 1280 x 720 project previewed at 50 %,
// as a user makes one in the editor: a photo with a gaussian blur, a phone clip (picture and
// sound) bent by a mesh warp, a text, a shape and a music track. The media are made by ffmpeg
// into `mediaFolder`; the layers link them where they are.
#include "bench/TenLayerProject.h"
#include "model/nodes/draw/NodeShapeKinds.h"
#include "model/nodes/draw/NodeViewKinds.h"
#include "model/params/PFloat.h"
#include "model/params/PGrid.h"
#include "model/params/PList.h"
#include "model/params/PText.h"
#include "project/MediaRegistry.h"
#include "props/effects/DataEffect.h"
#include "props/mesh/DataMeshWarp.h"
#include "props/text/DataText.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace Bench {

// Runs ffmpeg on `args` (lavfi sources into `file`); false when it fails or writes nothing.
inline bool MakeMedia(const std::string& args, const std::string& file) {
    const std::string cmd = "ffmpeg -nostdin -y -loglevel error " + args + " '" + file + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 && std::filesystem::exists(file);
}

// False when a medium could not be made or opened.
inline bool BuildFiveLayerProject(const std::filesystem::path& mediaFolder, float seconds) {
    using namespace Quorvel;
    using Logic::EMedia;
    using Logic::Node;
    std::filesystem::create_directories(mediaFolder);
    const std::string t = std::to_string(seconds);
    const std::string photo = (mediaFolder / "photo.jpg").string();
    const std::string clip = (mediaFolder / "clip.mp4").string();
    const std::string music = (mediaFolder / "music.m4a").string();
    if (!MakeMedia("-f lavfi -i testsrc2=s=1280x720 -frames:v 1 -q:v 3", photo) ||
        !MakeMedia("-f lavfi -i testsrc2=s=1280x720:r=30 -f lavfi -i sine=frequency=440:sample_rate=48000 -t " + t +
                       " -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 30 -c:a aac -b:a 128k -movflags +faststart",
                   clip) ||
        !MakeMedia("-f lavfi -i sine=frequency=220:sample_rate=44100 -t " + t + " -c:a aac -b:a 128k", music))
        return false;

    OpenEmptyProject(true);
    auto& root = *OpenProject::Current().Root;
    auto lengthen = [seconds](const std::shared_ptr<Node>& n) { n->TimeLine->Duration = n->TimeLine->End = seconds; };

    auto image = Project::MediaRegistry::MakeMediaNode(EMedia::Image, photo);
    auto video = Project::MediaRegistry::MakeMediaNode(EMedia::Video, clip);
    auto sound = Project::MediaRegistry::MakeMediaNode(EMedia::Audio, music);
    if (!image || !video || !sound) return false;
    lengthen(image);
    auto blur = std::make_shared<Data::DataEffect>("_Effect/_AssetStore/_Blur/_GaussianBlur", image.get());
    image->Props->push_back(blur);
    root.AddChild(image);

    auto warp = std::make_shared<Data::DataMeshWarp>(video.get());
    video->Props->push_back(warp);
    warp->OnAddedOrRemoved(true);
    // One inner control point pulled up and right: the clip is bent, not only passed through.
    if (auto* p = dynamic_cast<Data::PVector2*>(warp->Grid()->P0s->List.at(2 * 6 + 3).get()))
        p->Set(glm::vec2(0.64f, 0.43f), false);
    video->Transform()->Scale()->Set(glm::vec2(0.6f, 0.6f), false);
    root.AddChild(video);

    // A text's prop comes with its view, which only the program makes: it is given here, with
    // the font the editor gives a new text (the program's Latin one).
    auto text = Node::New<Logic::NodeViewText>("Quorvel");
    auto words = std::make_shared<Data::DataText>(text.get());
    words->Get<Data::PEnum>("_font")->PickedFont = "English/Roboto";
    words->Get<Data::PText>("_text")->Text = "Quorvel";
    text->Props->push_back(words);
    lengthen(text);
    root.AddChild(text);

    auto shape = Node::New<Logic::NodeShape>(Logic::NodeShape::EType::Polygon);
    lengthen(shape);
    shape->Transform()->Pos()->Set(glm::vec2(0.7f, 0.3f), false);
    root.AddChild(shape);

    lengthen(sound);
    root.AddChild(sound);
    Logic::FrameDraw::PrepareTargets(false);
    return true;
}

} // namespace Bench
