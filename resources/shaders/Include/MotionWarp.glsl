// A tracked motion carried into a pass: "_warp_params" (2 x 3, the inverse of the motion the track
// accumulated, in tracking-frame pixels about the frame centre, y down), "_asset_size" the frame's
// pixels, "_norm_size" its share of the canvas, "_asset_rotation" degrees. qvMotionWarp maps a
// canvas point to where the tracked content stood in the frame the track started from.
uniform float _warp_params[6];
uniform vec4 _asset_size;
uniform vec4 _norm_size;
uniform int _asset_rotation;

vec2 qvNormSize() { return vec2(_norm_size.x != 0.0 ? _norm_size.x : 1.0, _norm_size.y != 0.0 ? _norm_size.y : 1.0); }

vec2 qvToTexSpace(vec2 uv) {
    vec2 p = (uv - 0.5) / qvNormSize() + 0.5;
    if (_asset_rotation == 90) p = vec2(1.0 - p.y, p.x);
    else if (_asset_rotation == 180) p = 1.0 - p;
    else if (_asset_rotation == 270) p = vec2(p.y, 1.0 - p.x);
    return vec2(p.x * _asset_size.x, (1.0 - p.y) * _asset_size.y);
}

vec2 qvToUVSpace(vec2 px) {
    vec2 p = vec2(px.x / max(_asset_size.x, 1e-6), 1.0 - px.y / max(_asset_size.y, 1e-6));
    if (_asset_rotation == 90) p = vec2(p.y, 1.0 - p.x);
    else if (_asset_rotation == 180) p = 1.0 - p;
    else if (_asset_rotation == 270) p = vec2(1.0 - p.y, p.x);
    return (p - 0.5) * qvNormSize() + 0.5;
}

vec2 qvMotionWarp(vec2 uv) {
    vec2 mid = 0.5 * _asset_size.xy;
    vec2 p = qvToTexSpace(uv) - mid;
    p = vec2(_warp_params[0] * p.x + _warp_params[1] * p.y + _warp_params[2],
             _warp_params[3] * p.x + _warp_params[4] * p.y + _warp_params[5]);
    return qvToUVSpace(p + mid);
}
