// The extruder on a layer drawn into its own target (the target comes as "_source_tex").
#include "Mesh/extrude.glsl"
