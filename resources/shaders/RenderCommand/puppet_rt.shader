// A deformed layer drawn from its own target (it comes as "_source_puppet").
#include "Mesh/puppet.glsl"
