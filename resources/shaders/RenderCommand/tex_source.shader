// The media-source pass: the layer's media picture fitted into its target (see TexSource.glsl).
#keywords _CAMERA_TRACKER_MASK
#pass 0
#fragment
#include "Include/TexSource.glsl"
void main() { qv_FragColor = qvTexSource(v_uv); }
