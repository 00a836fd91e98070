// Waveform: the one-pixel-high sample texture "_audio_sampler" (grey 0.5 is silence) drawn as a
// filled band around "_baseline", "_height" tall at full level, in "_color", over the layer.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform sampler2D _audio_sampler;
uniform float _height;
uniform float _baseline;
uniform vec4 _color;
void main() {
    vec4 c = qvSource(v_uv);
    float v = texture(_audio_sampler, vec2(v_uv.x, 0.5)).r - 0.5;
    float d = v_uv.y - _baseline;
    float reach = abs(v) * 2.0 * _height;
    float edge = fwidth(d) + 1e-4;
    float cover = 1.0 - smoothstep(reach, reach + edge, abs(d));
    c = qvOver(vec4(_color.rgb, _color.a * cover), c);
    qv_FragColor = qvEffectOut(c, v_uv);
}
