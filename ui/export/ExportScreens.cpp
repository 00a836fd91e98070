/*
 * Fills the hooks through which other code asks about, opens and closes the export screen, the
 * batch panel and the feedback page. Each callback looks its panel up when called, so installing
 * captures no panel and builds none. For the batch panel only activation goes through Instance(),
 * which may build it; queries and closing use Existing() and so never create it.
 */
#include "ui/export/ExportScreens.h"

#include "ui/hooks/AppHooks.h"
#include "core/Config.h"
#include "core/Context.h"
#include "ui/editor/bars/UIStatus.h"
#include "ui/editor/canvas/UICanvasApp.h"
#include "ui/export/UIBatchExporter.h"
#include "ui/export/UIExportEditor.h"
#include "ui/export/UIFeedback.h"
#include "ui/props/ExportScreenHooks.h"

namespace Quorvel::UI {
namespace {

// Closing the panel only makes it inactive, so its existence alone does not mean it is on screen.
bool BatchShown() {
    UIBatchExporter* panel = UIBatchExporter::Existing();
    return panel && panel->Shown();
}

} // namespace

void ExportScreens::Install() {
    Context::BatchExportShown = BatchShown;
    Config::Hooks().IsBatchRetrying = [] {
        UIBatchExporter* panel = UIBatchExporter::Existing();
        return panel && panel->Shown() && panel->Retrying;
    };
    auto& app = AppHooks::Get();
    app.BatchExporterActivate = [](const std::string& projectDir, bool retry) {
        if (UIBatchExporter* panel = UIBatchExporter::Instance()) panel->Activate(projectDir, retry);
    };
    app.BatchExportShown = BatchShown;
    app.CloseBatchExporter = [] {
        // The Shown() test matters: a second Deactivate on a closed panel would set the context
        // back to an outdated UI state.
        if (UIBatchExporter* panel = UIBatchExporter::Existing(); panel && panel->Shown()) panel->Deactivate(false);
    };
    app.FeedbackOpen = [] {
        UIFeedback* page = UIFeedback::Existing();
        return page && page->Shown();
    };
    app.CloseFeedback = [] {
        if (UIFeedback* page = UIFeedback::Existing(); page && page->Shown()) page->Deactivate();
    };
    auto& rows = ExportScreenHooks::Get();
    rows.ShownList = []() -> Engine::SceneObject* {
        // The batch panel is asked first, so its list wins when both are shown.
        if (UIBatchExporter* batch = UIBatchExporter::Existing(); batch && batch->Shown()) return batch->Owner();
        if (UIExportEditor* screen = UIExportEditor::Instance(); screen && screen->Shown()) return screen->Owner();
        return nullptr;
    };
    rows.RefreshTexts = [] {
        if (UIExportEditor* screen = UIExportEditor::Instance()) screen->RefreshText();
    };
    rows.Open = [] {
        UIExportEditor* screen = UIExportEditor::Instance();
        if (!screen) return;
        screen->Activate();
        if (UICanvasApp* app = UICanvasApp::Instance(); app && app->Status)
            app->Status->Activate(UIStatus::EType::Export, nullptr);
    };
}

} // namespace Quorvel::UI
