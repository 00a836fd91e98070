// Plain alpha blend of "_g_SrcTex" over the target ("_g_DstTex", the target itself, read at the
// fragment's own texel). Both are straight (not premultiplied) colours, so the result is computed here rather than by
// fixed-function blending: over a transparent backdrop the layer keeps its own colour, and the result
// equals the "Normal" mode of the blend material.
#pass 0
#state own_texel _g_DstTex
#fragment
#include "Include/BlendModes.glsl"
uniform sampler2D _g_SrcTex;
uniform sampler2D _g_DstTex;
void main() { qv_FragColor = qvOver(texture(_g_SrcTex, v_uv), texelFetch(_g_DstTex, ivec2(gl_FragCoord.xy), 0)); }
