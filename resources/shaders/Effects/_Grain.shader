// Film grain. Passes 0 (grey) and 1 (one value per channel) fill the 128 x 128 grain tile from the
// sine hash "_NoiseParameters", seeded by the time so that the grain moves every frame; pass 2 lays
// the tile, repeated and sized by "_scale" (in render pixels per tile pixel), over the layer:
// "_intensity" is the grain's strength, "_amount" how much of it is applied.
#common
uniform vec4 _NoiseParameters;
uniform float _cur_time;
float qvGrainHash(vec2 p, float channel) {
    vec2 s = p + vec2(fract(_cur_time * 7.31) * 97.0 + channel * 31.0, fract(_cur_time * 3.17) * 89.0);
    return fract(sin(dot(s, _NoiseParameters.xy)) * _NoiseParameters.z);
}
#pass 0 grey
#fragment
void main() {
    vec2 p = floor(v_uv * 128.0);
    qv_FragColor = vec4(vec3(qvGrainHash(p, 0.0)), 1.0);
}
#pass 1 coloured
#fragment
void main() {
    vec2 p = floor(v_uv * 128.0);
    qv_FragColor = vec4(qvGrainHash(p, 0.0), qvGrainHash(p, 1.0), qvGrainHash(p, 2.0), 1.0);
}
#pass 2 apply
#fragment
#include "Effects/EffectCommon.glsl"
uniform sampler2D _texture0;
uniform vec2 _scale;
uniform float _amount;
uniform float _intensity;
void main() {
    vec4 src = qvSource(v_uv);
    vec2 px = v_uv * qvRenderSize() / max(abs(_scale), vec2(0.01));
    vec3 grain = texture(_texture0, px / 128.0).rgb - 0.5;
    vec3 c = clamp(src.rgb + grain * _intensity * clamp(_amount, 0.0, 1.0), 0.0, 1.0);
    qv_FragColor = qvEffectOut(vec4(c, src.a), v_uv);
}
