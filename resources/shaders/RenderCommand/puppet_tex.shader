// A deformed media layer (its picture comes as "_source_puppet").
#include "Mesh/puppet.glsl"
