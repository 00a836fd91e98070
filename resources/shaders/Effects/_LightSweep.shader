// Light sweep. Pass 0 writes how deep inside the layer's shape each pixel lies: 1 minus the
// smallest alpha among taps on a ring "_edge_width" render pixels out, times the pixel's alpha
// (0 outside, small near the edge, 1 deep inside). Pass 1 runs a soft band of "_color" along
// "_angle" across the layer every 1 / "_speed" seconds, "_width" of the picture wide, scaled by
// "_intensity" and brightened towards the edges by "_power" (negative: edges brighter).
#common
#include "Effects/EffectCommon.glsl"
uniform sampler2D _distBuff;
uniform float _intensity;
uniform float _power;
uniform float _edge_width;
uniform vec4 _color;
uniform float _angle;
uniform float _width;
uniform float _speed;
uniform float _cur_time;
#pass 0 depth
#fragment
void main() {
    float a = qvSource(v_uv).a;
    float low = a;
    vec2 r = qvTexel() * max(_edge_width, 0.0);
    for (int k = 0; k < 8; ++k) {
        float t = float(k) * 0.785398;
        low = min(low, qvSourceClamped(v_uv + vec2(cos(t), sin(t)) * r).a);
    }
    qv_FragColor = vec4(vec3(a * (1.0 - (a - low))), 1.0);
}
#pass 1 sweep
#fragment
void main() {
    vec4 src = qvSource(v_uv);
    float depth = clamp(texture(_distBuff, v_uv).r, 0.0, 1.0);
    float a = radians(_angle);
    float along = dot(v_uv - 0.5, vec2(cos(a), sin(a))) + 0.5;
    float head = fract(max(_cur_time, 0.0) * max(_speed, 0.0)) * 1.6 - 0.3;
    float band = 1.0 - smoothstep(0.0, max(_width, 1e-3), abs(along - head));
    float edge = pow(max(depth, 0.02), clamp(_power, -4.0, 4.0));
    vec3 light = _color.rgb * band * max(_intensity, 0.0) * clamp(edge, 0.0, 4.0) * src.a;
    qv_FragColor = qvEffectOut(vec4(clamp(src.rgb + light, 0.0, 1.0), src.a), v_uv);
}
