// Splits the colour channels: red moved by "_amount" (frame heights) plus a tenth of a frame height
// times "_separate" (0 to 1, what a beat pulses) along "_angle" (degrees), blue the opposite way,
// green in place. "_black_white" fades the picture to grey before the split, so only the coloured
// fringes stay.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _amount;
uniform float _angle;
uniform float _separate;
uniform float _black_white;
void main() {
    float a = radians(_angle);
    vec2 o = vec2(cos(a) / qvAspect(), sin(a)) * (_amount + 0.1 * clamp(_separate, 0.0, 1.0));
    vec4 r = qvSourceClamped(v_uv + o);
    vec4 g = qvSource(v_uv);
    vec4 b = qvSourceClamped(v_uv - o);
    float grey = clamp(_black_white, 0.0, 1.0);
    vec3 split = vec3(mix(r.r, qvLuma(r.rgb), grey), mix(g.g, qvLuma(g.rgb), grey), mix(b.b, qvLuma(b.rgb), grey));
    qv_FragColor = qvEffectOut(vec4(split, max(max(r.a, g.a), b.a)), v_uv);
}
