// Motion tile: the layer repeated as tiles "_tile_scale" of the frame in size around
// "_tile_center", turned by "_tile_rotation" degrees; every other row is shifted by "_phase"
// degrees (360 = one tile); "_mirror_edges" mirrors every other tile. With the motion blur on, the
// tiling is averaged over "_motion_samples" steps towards its state one frame away ("_prev").
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform vec2 _tile_center;
uniform vec2 _tile_scale;
uniform float _tile_rotation;
uniform float _phase;
uniform vec2 _tile_center_prev;
uniform vec2 _tile_scale_prev;
uniform float _tile_rotation_prev;
uniform float _phase_prev;
uniform int _mirror_edges;
uniform int _enable_motion_blur;
uniform float _motion_samples;

vec2 qvFold(vec2 t) {
    if (_mirror_edges > 0) {
        vec2 f = mod(t, 2.0);
        return mix(f, 2.0 - f, step(1.0, f));
    }
    return fract(t);
}

vec4 qvTile(vec2 center, vec2 scale, float rotation, float phase) {
    vec2 aspect = vec2(qvAspect(), 1.0);
    vec2 d = (v_uv - center) * aspect;
    float a = radians(-rotation);
    d = vec2(cos(a) * d.x - sin(a) * d.y, sin(a) * d.x + cos(a) * d.y);
    vec2 t = d / (max(abs(scale), vec2(0.001)) * aspect) + 0.5;
    t.x += phase / 360.0 * mod(floor(t.y), 2.0);
    return qvSource(qvFold(t));
}

void main() {
    vec4 c = qvTile(_tile_center, _tile_scale, _tile_rotation, _phase);
    if (_enable_motion_blur > 0) {
        int n = clamp(int(_motion_samples), 2, 64);
        for (int k = 1; k < 64; ++k) {
            if (k >= n) break;
            float f = float(k) / float(n - 1);
            c += qvTile(mix(_tile_center, _tile_center_prev, f), mix(_tile_scale, _tile_scale_prev, f),
                        mix(_tile_rotation, _tile_rotation_prev, f), mix(_phase, _phase_prev, f));
        }
        c /= float(n);
    }
    qv_FragColor = qvEffectOut(c, v_uv);
}
