#pragma once
// The one start of an export, for every screen that starts one (the export screen, MINI, the
// template player, the batch exporter and with it the --export verb): what must hold before any
// export, then the process's exporter started on the job made from the request.
//
// Before the job is made: every prop reset for playing (effects that keep state between frames
// begin afresh), the audio buffer cleared, the open project saved where it is saved, and the
// preview's frame cache dropped with the file it lives in, which starts afresh.
#include <string>

#include "media/export/ExportRequest.h"

namespace Quorvel::Project {

class ExportStart {
public:
    struct Result {
        bool started = false;
        // The open project could not be saved first; the export runs on (it draws the open
        // project), and the person is to be told.
        bool saveFailed = false;
        // Why it did not start, in words; empty when it started.
        std::string error;
    };

    static Result Start(const Logic::ExportRequest& request);

private:
    static void Prepare();
    // Saved to its file in the projects folder, so that an export taken up again after a crash
    // exports these edits; false when that save failed.
    static bool SaveWhereSaved(const Logic::ExportRequest& request);
};

} // namespace Quorvel::Project
