#pragma once
// The colour-grading pass: the grading bakes and applies its table under its inner mask.
#include "props/colour/DataColorGrading.h"
#include "props/colour/RCMaskedColourPass.h"

namespace Quorvel::Renderer {
using RCColorGrading = RCMaskedColourPass<Data::DataColorGrading, ERenderCommand::ColorGrading>;
}
