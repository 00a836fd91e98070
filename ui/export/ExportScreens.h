#pragma once
// Wires the export screen, the batch-export panel and the feedback page into the application's
// hooks, the property rows they are built of, the context and the configuration.
namespace Quorvel::UI {

class ExportScreens {
public:
    static void Install();
};

} // namespace Quorvel::UI
