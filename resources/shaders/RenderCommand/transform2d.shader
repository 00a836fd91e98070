// The 2D transform pass (see Transform2D.glsl); the picture is sampled bilinearly.
#keywords _MOTION_BLUR _MOTION_WARP _WRAP_CLAMP _WRAP_MIRROR _MOTION_TILE _DIRECT_MEDIA _INTO_PARENT _OVER _CLEAN_PARENT _OPAQUE_OVER _CAMERA_TRACKER_MASK
#keywords _BLEND_MODE_0 _BLEND_MODE_1 _BLEND_MODE_2 _BLEND_MODE_3 _BLEND_MODE_4 _BLEND_MODE_5 _BLEND_MODE_6 _BLEND_MODE_7 _BLEND_MODE_8 _BLEND_MODE_9 _BLEND_MODE_10 _BLEND_MODE_11 _BLEND_MODE_12 _BLEND_MODE_13 _BLEND_MODE_14 _BLEND_MODE_15 _BLEND_MODE_16 _BLEND_MODE_17 _BLEND_MODE_18 _BLEND_MODE_19 _BLEND_MODE_20 _BLEND_MODE_21 _BLEND_MODE_22 _BLEND_MODE_23 _BLEND_MODE_24 _BLEND_MODE_25 _BLEND_MODE_26
#pass 0
#state own_texel _dst
#fragment
#include "Include/Transform2D.glsl"
#ifdef _INTO_PARENT
#include "Include/LayerComposite.glsl"
#endif
void main() {
#if defined(_INTO_PARENT) && defined(_OPAQUE_OVER)
    // An opaque picture over a parent whose transparent pixels are black: "over" gives the picture
    // where it lies and keeps the parent's pixel elsewhere, so the parent is not read.
    vec4 c = qvTransform2D(v_uv);
    if (c.a <= 0.0) discard;
    qv_FragColor = qvStored8(c);
#elif defined(_INTO_PARENT)
    qv_FragColor = qvIntoParent(qvTransform2D(v_uv), v_uv);
#else
    qv_FragColor = qvTransform2D(v_uv);
#endif
}
