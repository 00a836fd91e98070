// The transform pass drawn straight into the layer's parent (keyword _INTO_PARENT): the placed
// picture, rounded to 8 bits as the layer's own target would hold it, composited over the parent
// "_dst" (the parent itself, read at the fragment's own texel: "#state own_texel _dst") by the plain "over" (_OVER) or in the blend prop's mode
// (_BLEND_MODE_n) at "_opacity": the pixels the transform pass and the blend pass give together.
// Over a parent that holds its clear alone (_CLEAN_PARENT) the parent's pixel is transparent black.
#include "Include/BlendModes.glsl"
#include "Include/BlendModeKeyword.glsl"
uniform sampler2D _dst;
uniform float _opacity;

// As an 8-bit target stores c and a texture fetch reads it back (k times the rounded 1/255). The
// store rounds c x 255 half to even (0.7 x 255 is 178.5 as a float and stores 178).
vec4 qvStored8(vec4 c) { return roundEven(clamp(c, 0.0, 1.0) * 255.0) * (1.0 / 255.0); }

vec4 qvIntoParent(vec4 layer, vec2 uv) {
    vec4 s = qvStored8(layer);
#ifdef _CLEAN_PARENT
    vec4 d = vec4(0.0); // the parent holds its clear alone: not read, so no barrier
#else
    vec4 d = texelFetch(_dst, ivec2(gl_FragCoord.xy), 0);
#endif
#ifdef _OVER
    return qvOver(s, d);
#else
    return qvBlendInto(QV_BLEND_MODE, s, d, _opacity, gl_FragCoord.xy);
#endif
}
