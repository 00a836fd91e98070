// Spectrum bars: one bar per band of "_bands" (31 levels 0..1) rising from "_baseline", "_gap"
// of each slot left empty, coloured from "_color_low" to "_color_high" by height, over the layer.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform float _bands[31];
uniform float _height;
uniform float _baseline;
uniform float _gap;
uniform vec4 _color_low;
uniform vec4 _color_high;
uniform int _mirror;
void main() {
    vec4 c = qvSource(v_uv);
    int i = clamp(int(v_uv.x * 31.0), 0, 30);
    float fx = fract(v_uv.x * 31.0);
    float level = clamp(_bands[i], 0.0, 1.0) * _height;
    float y = v_uv.y - _baseline;
    if (_mirror > 0) y = abs(y);
    float g = clamp(_gap, 0.0, 0.95) * 0.5;
    bool inBar = fx >= g && fx <= 1.0 - g && y >= 0.0 && y <= level;
    if (inBar) {
        vec4 bar = mix(_color_low, _color_high, clamp(y / max(_height, 1e-4), 0.0, 1.0));
        c = qvOver(bar, c);
    }
    qv_FragColor = qvEffectOut(c, v_uv);
}
