// The extruder on a media layer (the picture comes as "_source_tex").
#include "Mesh/extrude.glsl"
