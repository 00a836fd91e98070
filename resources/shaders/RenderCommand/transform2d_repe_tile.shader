// The 2D transform pass of a layer with repeat tiles: the tile is the part of the picture between
// "_range_start" (top left) and "_range_end" (bottom right); it repeats "_expand_*" tile sizes to
// each side, mirrored across tile edges by "_mirror_edges" (1 horizontal, 2 vertical, 3 both);
// "_enable_motion" shifts every other row ("_phase_type" 0) or column (1) by "_phase" tiles.
#keywords _MOTION_BLUR _MOTION_WARP _WRAP_CLAMP _WRAP_MIRROR _MOTION_TILE _DIRECT_MEDIA
#pass 0
#fragment
#include "Include/Transform2D.glsl"
uniform float _expand_right;
uniform float _expand_left;
uniform float _expand_down;
uniform float _expand_up;
uniform vec4 _range_start;
uniform vec4 _range_end;
uniform int _enable_motion;

vec4 qvTile(vec2 p) {
    vec2 lo = vec2(min(_range_start.x, _range_end.x), min(_range_start.y, _range_end.y));
    vec2 hi = vec2(max(_range_start.x, _range_end.x), max(_range_start.y, _range_end.y));
    if (hi.x - lo.x < 1e-4 || hi.y - lo.y < 1e-4) { lo = vec2(0.0); hi = vec2(1.0); }
    vec2 size = hi - lo;
    vec2 t = (p - lo) / size; // tile units
    if (t.x < -_expand_left || t.x > 1.0 + _expand_right || t.y < -_expand_down || t.y > 1.0 + _expand_up) return vec4(0.0);
    vec2 cell = floor(t);
    if (_enable_motion == 1) {
        if (_phase_type == 0) t.x += mod(cell.y, 2.0) * _phase;
        else t.y += mod(cell.x, 2.0) * _phase;
        cell = floor(t);
    }
    vec2 f = t - cell;
    if ((_mirror_edges == 1 || _mirror_edges == 3) && mod(cell.x, 2.0) >= 1.0) f.x = 1.0 - f.x;
    if ((_mirror_edges == 2 || _mirror_edges == 3) && mod(cell.y, 2.0) >= 1.0) f.y = 1.0 - f.y;
    return qvPicture(lo + f * size);
}

void main() {
    vec4 c = qvTile(qvPlace(_trans_mat, v_uv));
    c.a *= clamp(_trans_alpha, 0.0, 1.0);
    qv_FragColor = c;
}
