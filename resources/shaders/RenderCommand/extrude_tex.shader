// The extruder on a media layer (the picture comes as "_source_tex", stored top row first).
#common
#define QV_SOURCE_TOP_FIRST
#include "Mesh/extrude.glsl"
