// Layer styles. Passes 0 to 3 measure the layer's shape for one style each: 0 the outline (alpha
// dilated by "_outline_size"), 1 the bevel (alpha averaged over "_bevel_size": its slope is the
// bevel's normal), 2 the outer glow (alpha dilated and softened over "_glow_size"), 3 the inner
// glow (alpha averaged over "_glow_inner_size"). Pass 4 composites from the bottom: the shadow
// (the blurred layer "_bluredTex" moved "_shadow_distance" pixels along "_shadow_angle"), the
// outer glow, the layer (tinted by its fill colour with "_fill_type" 1: white leaves it as it is,
// grey dims it), inner glow, bevel shading, and the outline around it all. Switches store 1 on,
// 0 or -1 off: tested with > 0.
#common
#include "Effects/EffectCommon.glsl"
#include "Effects/Styles.glsl"
uniform sampler2D _bluredTex;
uniform sampler2D _hdist;
uniform sampler2D _xdist;
uniform sampler2D _rdist;
uniform sampler2D _rdist2;
uniform int _old_version;
uniform float _shadow_enabled, _shadow_distance, _shadow_angle, _shadow_opacity;
uniform vec4 _shadow_color;
uniform float _outline_enabled, _outline_size;
uniform vec4 _outline_color;
uniform float _glow_enabled, _glow_size, _glow_intensity;
uniform vec4 _glow_color;
uniform float _glow_inner_enabled, _glow_inner_size;
uniform vec4 _glow_inner_color;
uniform float _bevel_enabled, _bevel_size, _bevel_angle, _bevel_depth;
uniform int _fill_type;
uniform vec4 _fill_color;
#pass 0 outline
#fragment
void main() { qv_FragColor = vec4(vec3(qvRingMaxAlpha(_SourceTex, v_uv, max(_outline_size, 0.0))), 1.0); }
#pass 1 bevel
#fragment
void main() { qv_FragColor = vec4(vec3(qvRingMeanAlpha(_SourceTex, v_uv, max(_bevel_size, 1.0))), 1.0); }
#pass 2 outer glow
#fragment
void main() {
    float r = max(_glow_size, 0.0);
    qv_FragColor = vec4(vec3(0.5 * (qvRingMaxAlpha(_SourceTex, v_uv, r * 0.5) + qvRingMeanAlpha(_SourceTex, v_uv, r))), 1.0);
}
#pass 3 inner glow
#fragment
void main() { qv_FragColor = vec4(vec3(qvRingMeanAlpha(_SourceTex, v_uv, max(_glow_inner_size, 1.0))), 1.0); }
#pass 4 composite
#fragment
void main() {
    vec4 src = qvSource(v_uv);
    vec4 outc = vec4(0.0);
    if (_shadow_enabled > 0.0) {
        float a = radians(_shadow_angle);
        vec2 off = vec2(cos(a), -sin(a)) * _shadow_distance * qvTexel();
        float sa = texture(_bluredTex, clamp(v_uv - off, 0.0, 1.0)).a * clamp(_shadow_opacity, 0.0, 1.0);
        outc = qvOver(vec4(_shadow_color.rgb, _shadow_color.a * sa), outc);
    }
    if (_glow_enabled > 0.0) {
        float g = clamp(texture(_rdist, v_uv).r * max(_glow_intensity, 0.0), 0.0, 1.0);
        outc = qvOver(vec4(_glow_color.rgb, _glow_color.a * g), outc);
    }
    vec4 body = _fill_type == 1 ? src * _fill_color : src;
    if (_glow_inner_enabled > 0.0) {
        float inner = (1.0 - texture(_rdist2, v_uv).r) * body.a;
        body.rgb = mix(body.rgb, _glow_inner_color.rgb, clamp(inner * 2.0 * _glow_inner_color.a, 0.0, 1.0));
    }
    if (_bevel_enabled > 0.0) {
        vec2 px = qvTexel();
        float hx = texture(_xdist, v_uv + vec2(px.x, 0.0)).r - texture(_xdist, v_uv - vec2(px.x, 0.0)).r;
        float hy = texture(_xdist, v_uv + vec2(0.0, px.y)).r - texture(_xdist, v_uv - vec2(0.0, px.y)).r;
        vec3 n = normalize(vec3(-hx, -hy, 2.0 / max(_bevel_depth, 0.01) / max(_bevel_size, 1.0)));
        float a = radians(_bevel_angle);
        float light = dot(n, normalize(vec3(cos(a), sin(a), 1.0)));
        body.rgb = clamp(body.rgb * (0.35 + 0.65 * light / 0.7071) , 0.0, 1.0);
    }
    outc = qvOver(body, outc);
    if (_outline_enabled > 0.0) {
        float ring = clamp(texture(_hdist, v_uv).r - src.a, 0.0, 1.0);
        outc = qvOver(vec4(_outline_color.rgb, _outline_color.a * ring), outc);
    }
    qv_FragColor = qvEffectOut(outc, v_uv);
}
