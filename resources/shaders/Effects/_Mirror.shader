// Reflects one side of the picture onto the other about a line at "_center" (0..1 across the
// chosen axis); "_direction": 0 left onto right, 1 right onto left, 2 top onto bottom, 3 bottom onto top.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform int _direction;
uniform float _center;
void main() {
    vec2 uv = v_uv;
    float m = clamp(_center, 0.0, 1.0);
    if (_direction == 0 && uv.x > m) uv.x = 2.0 * m - uv.x;
    else if (_direction == 1 && uv.x < m) uv.x = 2.0 * m - uv.x;
    else if (_direction == 2 && uv.y < m) uv.y = 2.0 * m - uv.y; // v_uv.y grows upwards
    else if (_direction == 3 && uv.y > m) uv.y = 2.0 * m - uv.y;
    vec4 c = qvSourceClamped(uv);
    qv_FragColor = qvEffectOut(c, v_uv);
}
