// The blend-prop composite: the layer "_source" over the parent "_dst" (the target, read at the fragment's own texel) in mode "_blend_mode" at
// "_opacity"; the whole result is written. Each mode is a program variant (BlendModeKeyword.glsl).
#keywords _BLEND_MODE_0 _BLEND_MODE_1 _BLEND_MODE_2 _BLEND_MODE_3 _BLEND_MODE_4 _BLEND_MODE_5 _BLEND_MODE_6 _BLEND_MODE_7 _BLEND_MODE_8 _BLEND_MODE_9 _BLEND_MODE_10 _BLEND_MODE_11 _BLEND_MODE_12 _BLEND_MODE_13 _BLEND_MODE_14 _BLEND_MODE_15 _BLEND_MODE_16 _BLEND_MODE_17 _BLEND_MODE_18 _BLEND_MODE_19 _BLEND_MODE_20 _BLEND_MODE_21 _BLEND_MODE_22 _BLEND_MODE_23 _BLEND_MODE_24 _BLEND_MODE_25 _BLEND_MODE_26
#pass 0
#state own_texel _dst
#fragment
#include "Include/BlendModes.glsl"
#include "Include/BlendModeKeyword.glsl"
uniform sampler2D _source;
uniform sampler2D _dst;
uniform float _opacity;
void main() { qv_FragColor = qvBlendInto(QV_BLEND_MODE, texture(_source, v_uv), texelFetch(_dst, ivec2(gl_FragCoord.xy), 0), _opacity, gl_FragCoord.xy); }
