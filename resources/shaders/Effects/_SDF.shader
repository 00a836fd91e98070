// Outline from the distance field "_sdfTexture" (field pixels to the nearest opaque pixel): a band
// of "_color" from "_offset" to "_offset" + "_width" pixels around the shape, soft by "_softness",
// under the layer.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform highp sampler2D _sdfTexture;
uniform vec4 _color;
uniform float _offset;
uniform float _width;
uniform float _softness;
void main() {
    vec4 src = qvSource(v_uv);
    float d = texelFetch(_sdfTexture, ivec2(v_uv * vec2(textureSize(_sdfTexture, 0))), 0).r;
    float s = max(_softness, 0.5);
    float band = smoothstep(_offset - s, _offset, d) * (1.0 - smoothstep(_offset + _width, _offset + _width + s, d));
    if (_offset <= 0.0) band = 1.0 - smoothstep(_width, _width + s, d);
    qv_FragColor = qvEffectOut(qvOver(src, vec4(_color.rgb, _color.a * band)), v_uv);
}
