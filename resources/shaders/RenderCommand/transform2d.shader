// The 2D transform pass (see Transform2D.glsl); the picture is sampled bilinearly.
#keywords _MOTION_BLUR _WRAP_CLAMP _WRAP_MIRROR _MOTION_TILE _DIRECT_MEDIA
#pass 0
#fragment
#include "Include/Transform2D.glsl"
void main() { qv_FragColor = qvTransform2D(v_uv); }
