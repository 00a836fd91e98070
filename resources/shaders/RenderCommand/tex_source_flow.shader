// The media-source pass with face reshaping: "_flow_map" covers the upright picture (row 0 at its
// bottom) with offsets around 0.5 in RG; the picture's content moves along them, scaled by
// "_strength". "_debug_view" 1 tints the moved area.
#pass 0
#fragment
#include "Include/TexSource.glsl"
uniform sampler2D _flow_map;
uniform float _strength;
uniform int _debug_view;
void main() {
    vec2 size = qvTexSize();
    vec2 upright = (v_uv - 0.5) / size + 0.5;
    vec2 flow = texture(_flow_map, upright).rg - 0.5;
    // The shown point takes the picture from behind it along the flow.
    vec4 c = qvTexSource(v_uv - flow * _strength * size);
    if (_debug_view == 1) c.rgb = mix(c.rgb, vec3(1.0, 0.0, 0.0), clamp(length(flow) * 4.0, 0.0, 0.5));
    qv_FragColor = c;
}
