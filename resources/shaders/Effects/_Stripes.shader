// Parallel stripes of "_color" over the layer: "_count" stripes across the frame height, each
// "_thickness" of its period wide, turned by "_angle" degrees and moved by "_evolution" periods.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform vec4 _color;
uniform float _count;
uniform float _thickness;
uniform float _angle;
uniform float _evolution;
void main() {
    float a = radians(_angle);
    vec2 p = (v_uv - 0.5) * vec2(qvAspect(), 1.0);
    float along = dot(p, vec2(-sin(a), cos(a))) * max(_count, 1.0) + _evolution;
    float t = clamp(_thickness, 0.0, 1.0);
    // Distance from the middle of the stripe in periods; edges anti-aliased over one target pixel.
    float d = abs(fract(along - 0.5 * t + 0.5) - 0.5);
    float aa = max(length(vec2(dFdx(along), dFdy(along))), 1e-4);
    float m = 1.0 - smoothstep(0.5 * t - 0.5 * aa, 0.5 * t + 0.5 * aa, d);
    if (t >= 1.0) m = 1.0;
    if (t <= 0.0) m = 0.0;
    qv_FragColor = qvEffectOut(qvOver(vec4(_color.rgb, _color.a * m), qvSource(v_uv)), v_uv);
}
