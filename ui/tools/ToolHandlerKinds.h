#pragma once
// The handle templates whose root carries a handle class of its own (corners, grid and puppet
// pins, path points, text-box edges).
namespace Quorvel::UI {

class ToolHandlerKinds {
public:
    static void Register();
};

} // namespace Quorvel::UI
