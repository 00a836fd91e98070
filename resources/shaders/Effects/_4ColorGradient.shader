// A smooth gradient between four corner colours ("_color1" top left, "_color2" top right, "_color3"
// bottom left, "_color4" bottom right) laid over the layer with "_opacity".
#pass 0
#fragment
#include "Effects/EffectCommon.glsl"
uniform vec4 _color1;
uniform vec4 _color2;
uniform vec4 _color3;
uniform vec4 _color4;
uniform float _opacity;
void main() {
    vec4 top = mix(_color1, _color2, v_uv.x);
    vec4 bottom = mix(_color3, _color4, v_uv.x);
    vec4 g = mix(bottom, top, v_uv.y);
    g.a *= clamp(_opacity, 0.0, 1.0);
    qv_FragColor = qvEffectOut(qvOver(g, qvSource(v_uv)), v_uv);
}
