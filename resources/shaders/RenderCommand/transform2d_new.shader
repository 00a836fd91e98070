// The 2D transform pass with soft edges: as transform2d, the picture's border faded over one
// target pixel so rotated layers show no stair steps.
#keywords _MOTION_BLUR _MOTION_WARP _WRAP_CLAMP _WRAP_MIRROR _MOTION_TILE _DIRECT_MEDIA _INTO_PARENT _OVER _CLEAN_PARENT _CAMERA_TRACKER_MASK
#keywords _BLEND_MODE_0 _BLEND_MODE_1 _BLEND_MODE_2 _BLEND_MODE_3 _BLEND_MODE_4 _BLEND_MODE_5 _BLEND_MODE_6 _BLEND_MODE_7 _BLEND_MODE_8 _BLEND_MODE_9 _BLEND_MODE_10 _BLEND_MODE_11 _BLEND_MODE_12 _BLEND_MODE_13 _BLEND_MODE_14 _BLEND_MODE_15 _BLEND_MODE_16 _BLEND_MODE_17 _BLEND_MODE_18 _BLEND_MODE_19 _BLEND_MODE_20 _BLEND_MODE_21 _BLEND_MODE_22 _BLEND_MODE_23 _BLEND_MODE_24 _BLEND_MODE_25 _BLEND_MODE_26
#pass 0
#state own_texel _dst
#fragment
#include "Include/Transform2D.glsl"
#ifdef _INTO_PARENT
#include "Include/LayerComposite.glsl"
#endif
void main() {
    vec4 c = qvTransform2D(v_uv);
#if !defined(_MOTION_TILE) && !defined(_WRAP_CLAMP) && !defined(_WRAP_MIRROR)
    vec2 p = qvPlace(_trans_mat, v_uv);
    vec2 px = fwidth(p);
    vec2 edge = clamp(min(p, 1.0 - p) / max(px, vec2(1e-6)) + 0.5, 0.0, 1.0);
    c.a *= edge.x * edge.y;
#endif
#ifdef _INTO_PARENT
    c = qvIntoParent(c, v_uv);
#endif
    qv_FragColor = c;
}
