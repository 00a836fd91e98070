// Grid lines of "_color" over the layer: "_count" square cells across the frame height, lines
// "_thickness" of a cell wide, centred on the frame.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform vec4 _color;
uniform float _count;
uniform float _thickness;
void main() {
    float n = max(_count, 1.0);
    vec2 p = (v_uv - 0.5) * vec2(qvAspect(), 1.0) * n + 0.5;
    vec2 d = abs(fract(p) - 0.5) * 2.0; // 1 on the lines' centres
    float half_ = clamp(_thickness, 0.0, 1.0);
    float aa = max(max(fwidth(p.x), fwidth(p.y)) * 2.0, 1e-4);
    float m = max(smoothstep(1.0 - half_ - aa, 1.0 - half_, d.x), smoothstep(1.0 - half_ - aa, 1.0 - half_, d.y));
    if (half_ <= 0.0) m = 0.0;
    qv_FragColor = qvEffectOut(qvOver(vec4(_color.rgb, _color.a * m), qvSource(v_uv)), v_uv);
}
