// The GPU pixel sort's picture "_outputTexture" (24-bit RGB packed as whole numbers in one float,
// see PixelSorting.compute) unpacked over the layer's alpha, under the inner mask.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform highp sampler2D _outputTexture;
void main() {
    uint u = uint(texelFetch(_outputTexture, ivec2(v_uv * vec2(textureSize(_outputTexture, 0))), 0).r);
    vec3 c = vec3(float(u & 255u), float((u >> 8) & 255u), float((u >> 16) & 255u)) / 255.0;
    qv_FragColor = qvEffectOut(vec4(c, qvSource(v_uv).a), v_uv);
}
