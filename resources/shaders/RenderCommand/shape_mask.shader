// The "shape_mask" material (the shapes' own folder holds the code).
#include "Shapes/shape_mask.glsl"
