// The glass layer style, drawn where the layer is composited. Pass 0: the layer's alpha ("_input")
// averaged over "_glass_radius" x 20 pixels, the height of the glass. Pass 1: the parent's picture
// below ("_comp") seen through the glass, bent by the height's slope ("_glass_refraction"),
// lit from "_glass_angle" at "_glass_elevation" (diffuse "_glass_diffuse_color" by
// "_glass_intensity", a highlight of "_glass_specular_color" sharpened by "_glass_shine" and scaled
// by "_glass_specular"), the layer's own colour mixed in by "_glass_fill", inside the layer's alpha.
#common
#include "Effects/EffectCommon.glsl"
uniform sampler2D _input;
uniform sampler2D _xdist;
uniform sampler2D _comp;
uniform float _glass_radius, _glass_angle, _glass_intensity, _glass_elevation, _glass_specular, _glass_shine;
uniform float _glass_refraction, _glass_fill;
uniform vec4 _glass_diffuse_color, _glass_specular_color;
#pass 0 height
#fragment
void main() {
    vec2 px = 1.0 / max(qvRenderSize(), vec2(1.0));
    float r = max(_glass_radius, 0.0) * 20.0;
    float sum = texture(_input, v_uv).a, n = 1.0;
    for (int ring = 1; ring <= 3; ++ring)
        for (int k = 0; k < 12; ++k) {
            float t = float(k) * 0.5235988 + float(ring) * 0.3;
            vec2 q = v_uv + vec2(cos(t), sin(t)) * r * float(ring) / 3.0 * px;
            sum += (q.x >= 0.0 && q.y >= 0.0 && q.x <= 1.0 && q.y <= 1.0) ? texture(_input, q).a : 0.0;
            n += 1.0;
        }
    qv_FragColor = vec4(vec3(sum / n), 1.0);
}
#pass 1 glass
#fragment
void main() {
    vec4 layer = texture(_input, v_uv);
    vec2 px = 1.0 / max(qvRenderSize(), vec2(1.0));
    float hx = texture(_xdist, v_uv + vec2(px.x, 0.0)).r - texture(_xdist, v_uv - vec2(px.x, 0.0)).r;
    float hy = texture(_xdist, v_uv + vec2(0.0, px.y)).r - texture(_xdist, v_uv - vec2(0.0, px.y)).r;
    vec3 n = normalize(vec3(-hx, -hy, 0.05));
    vec2 bend = n.xy * clamp(_glass_refraction, 0.0, 1.0) * 0.05;
    vec3 below = texture(_comp, clamp(v_uv + bend, 0.0, 1.0)).rgb;
    float a = radians(_glass_angle), e = radians(clamp(_glass_elevation, 0.0, 90.0) * 10.0);
    vec3 l = normalize(vec3(cos(a) * cos(e), sin(a) * cos(e), sin(e) + 0.2));
    float diffuse = max(dot(n, l), 0.0);
    float highlight = pow(max(dot(reflect(-l, n), vec3(0.0, 0.0, 1.0)), 0.0), max(_glass_shine, 0.1) * 16.0) * max(_glass_specular, 0.0);
    vec3 c = mix(below, layer.rgb, clamp(_glass_fill, 0.0, 1.0));
    c += _glass_diffuse_color.rgb * diffuse * max(_glass_intensity, 0.0) * 0.3 + _glass_specular_color.rgb * highlight;
    qv_FragColor = vec4(clamp(c, 0.0, 1.0), layer.a);
}
