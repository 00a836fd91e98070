// The 2D transform pass with soft edges: as transform2d, the picture's border faded over one
// target pixel so rotated layers show no stair steps.
#keywords _MOTION_BLUR _WRAP_CLAMP _WRAP_MIRROR _MOTION_TILE _DIRECT_MEDIA
#pass 0
#fragment
#include "Include/Transform2D.glsl"
void main() {
    vec4 c = qvTransform2D(v_uv);
#if !defined(_MOTION_TILE) && !defined(_WRAP_CLAMP) && !defined(_WRAP_MIRROR)
    vec2 p = qvPlace(_trans_mat, v_uv);
    vec2 px = fwidth(p);
    vec2 edge = clamp(min(p, 1.0 - p) / max(px, vec2(1e-6)) + 0.5, 0.0, 1.0);
    c.a *= edge.x * edge.y;
#endif
    qv_FragColor = c;
}
