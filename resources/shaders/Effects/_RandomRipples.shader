// Random ripples. Pass 0 steps a damped wave ("_channel0": height in r, speed in g, at the
// state's own size) and, every "_interval" renders counted by "_frame", drops a ring of
// "_drop_size" frame heights at a place drawn from the count. Pass 1 bends the layer by the waves'
// slope, "_strength" render pixels per unit.
#common
#include "Effects/EffectCommon.glsl"
#include "Effects/Noise.glsl"
uniform sampler2D _channel0;
uniform int _frame;
uniform float _interval;
uniform float _drop_size;
uniform float _strength;
uniform float _damping;
#pass 0 wave step
#fragment
void main() {
    vec2 px = 1.0 / vec2(textureSize(_channel0, 0));
    vec4 c = texture(_channel0, v_uv);
    float mean = 0.25 * (texture(_channel0, v_uv + vec2(px.x, 0.0)).r + texture(_channel0, v_uv - vec2(px.x, 0.0)).r +
                         texture(_channel0, v_uv + vec2(0.0, px.y)).r + texture(_channel0, v_uv - vec2(0.0, px.y)).r);
    float speed = (c.g + (mean - c.r) * 0.5) * clamp(_damping, 0.0, 1.0);
    float h = c.r + speed;
    int every = max(int(_interval), 1);
    if (_frame % every == 0) {
        float n = float(_frame / every);
        vec2 at = vec2(qvHash(vec2(n, 1.0)), qvHash(vec2(n, 2.0)));
        float d = length((v_uv - at) * vec2(qvAspect(), 1.0)) / max(_drop_size, 1e-3);
        h -= max(1.0 - d, 0.0) * 0.5;
    }
    qv_FragColor = vec4(h, speed, 0.0, 1.0);
}
#pass 1 refract
#fragment
void main() {
    vec2 px = 1.0 / vec2(textureSize(_channel0, 0));
    float hx = texture(_channel0, v_uv + vec2(px.x, 0.0)).r - texture(_channel0, v_uv - vec2(px.x, 0.0)).r;
    float hy = texture(_channel0, v_uv + vec2(0.0, px.y)).r - texture(_channel0, v_uv - vec2(0.0, px.y)).r;
    vec4 c = qvSourceClamped(v_uv + vec2(hx, hy) * _strength * qvTexel());
    c.rgb += max(-hx - hy, 0.0) * 0.3;
    qv_FragColor = qvEffectOut(clamp(c, 0.0, 1.0), v_uv);
}
