// The one-blit layer style: a drop shadow ("_shadow_color" moved "_shadow_distance" pixels along
// "_shadow_angle", softened over "_shadow_blur" pixels) and an outline of "_outline_size" pixels
// around the layer, each when its switch is on.
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
#include "Effects/Styles.glsl"
uniform float _shadow_enabled, _shadow_distance, _shadow_angle, _shadow_blur;
uniform vec4 _shadow_color;
uniform float _outline_enabled, _outline_size;
uniform vec4 _outline_color;
void main() {
    vec4 src = qvSource(v_uv);
    vec4 outc = vec4(0.0);
    if (_shadow_enabled > 0.0) {
        float a = radians(_shadow_angle);
        vec2 off = vec2(cos(a), -sin(a)) * _shadow_distance * qvTexel();
        float sa = qvRingMeanAlpha(_SourceTex, clamp(v_uv - off, 0.0, 1.0), max(_shadow_blur, 0.0));
        outc = vec4(_shadow_color.rgb, _shadow_color.a * sa);
    }
    outc = qvOver(src, outc);
    if (_outline_enabled > 0.0) {
        float ring = clamp(qvRingMaxAlpha(_SourceTex, v_uv, max(_outline_size, 0.0)) - src.a, 0.0, 1.0);
        outc = qvOver(vec4(_outline_color.rgb, _outline_color.a * ring), outc);
    }
    qv_FragColor = qvEffectOut(outc, v_uv);
}
