// The path mirror: the picture "_OriTex" mirrored in the path. Outside a closed path (on the
// right of an open one, looking along it) each pixel shows the pixel mirrored across the path's
// tangent at its nearest point, blended in by "_strength" (above 1 the mirrored side is brighter);
// "_quality" sets how finely the path is sampled.
#pass 0
#fragment
#include "Include/PathSegments.glsl"
uniform sampler2D _OriTex;
uniform float _strength;
uniform float _quality;
void main() {
    vec4 base = texture(_OriTex, v_uv);
    if (_path_seg_count < 1) {
        qv_FragColor = base;
        return;
    }
    vec2 p = PathFromUV(v_uv);
    vec2 nearest, tangent;
    int crossings;
    int steps = int(clamp(floor(8.0 * _quality + 0.5), 2.0, 32.0));
    vec2 d = PathNearest(p, 0.0, 1.0, steps, nearest, tangent, crossings);
    vec2 normal = vec2(-tangent.y, tangent.x);
    bool closed = length(_path_p1s[_path_seg_count - 1].xy - _path_p0s[0].xy) < 1e-5;
    bool mirrored = closed ? (crossings % 2) == 0 : dot(p - nearest, normal) < 0.0;
    if (!mirrored || d.x > 1e8) {
        qv_FragColor = base;
        return;
    }
    vec2 image = p - 2.0 * dot(p - nearest, normal) * normal;
    vec4 m = texture(_OriTex, clamp(PathToUV(image), 0.0, 1.0));
    float k = clamp(_strength, 0.0, 1.0);
    m.rgb *= max(_strength, 1.0);
    qv_FragColor = mix(base, m, k);
}
