#pragma once
// The layer kinds the new-node menu's paths make, registered with the new-node operation.
namespace Quorvel::UI {

class NewNodeKinds {
public:
    static void Register();
};

} // namespace Quorvel::UI
