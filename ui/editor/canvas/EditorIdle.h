#pragma once
// Whether the editor is idle enough for an automatic save: nothing held down, nothing loading
// or queued, no playback. (Kept apart from the widgets: the asset manager's header brings the
// resources' pixel image, whose name the toolkit's image shares.)
namespace Quorvel::UI {

class EditorIdle {
public:
    static bool Check();
};

} // namespace Quorvel::UI
