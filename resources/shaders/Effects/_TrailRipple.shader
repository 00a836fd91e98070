// Ripple trail. The state holds a wave height (r) and its speed (g) at "_resolution": pass 0 steps
// the wave equation (the neighbours' mean pulls each texel, damped by "_damping"), and unless
// "_fade" > 0 pushes the surface down along the path's stretch, "_radius" wide. Pass 1 bends the
// layer by the wave's slope times "_distortion" render pixels and lights the crests.
#common
#include "Effects/EffectCommon.glsl"
uniform sampler2D _prev_buffer;
uniform sampler2D _ripple_map;
#include "Effects/TrailPath.glsl"
uniform float _radius;
uniform float _distortion;
uniform float _damping;
uniform int _fade;
#pass 0 wave step
#fragment
void main() {
    vec2 px = 1.0 / max(_resolution.xy, vec2(1.0));
    vec4 c = texture(_prev_buffer, v_uv);
    float mean = 0.25 * (texture(_prev_buffer, v_uv + vec2(px.x, 0.0)).r + texture(_prev_buffer, v_uv - vec2(px.x, 0.0)).r +
                         texture(_prev_buffer, v_uv + vec2(0.0, px.y)).r + texture(_prev_buffer, v_uv - vec2(0.0, px.y)).r);
    float speed = (c.g + (mean - c.r) * 0.5) * clamp(_damping, 0.0, 1.0);
    float h = c.r + speed;
    if (_fade <= 0 && _path_seg_count > 0) {
        float r = max(_radius, 1e-4);
        h -= exp(-qvTrailDistance2(v_uv) / (r * r)) * 0.5;
    }
    qv_FragColor = vec4(h, speed, 0.0, 1.0);
}
#pass 1 refract
#fragment
void main() {
    vec2 px = 1.0 / max(_resolution.xy, vec2(1.0));
    float hx = texture(_ripple_map, v_uv + vec2(px.x, 0.0)).r - texture(_ripple_map, v_uv - vec2(px.x, 0.0)).r;
    float hy = texture(_ripple_map, v_uv + vec2(0.0, px.y)).r - texture(_ripple_map, v_uv - vec2(0.0, px.y)).r;
    vec4 c = qvSourceClamped(v_uv + vec2(hx, hy) * _distortion * qvTexel());
    c.rgb += max(-hx - hy, 0.0) * 0.5;
    qv_FragColor = qvEffectOut(clamp(c, 0.0, 1.0), v_uv);
}
