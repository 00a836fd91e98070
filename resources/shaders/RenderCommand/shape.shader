// The "shape" material: the shape layer's and the masks' analytic shapes (the shapes' own folder holds the code).
#include "Shapes/shape.glsl"
