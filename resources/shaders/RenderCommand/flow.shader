// The flow pass: "_flow_map" holds a displacement per point of the layer (R, G as v + 0.5; 0.5 is
// none), shifted over the layer by "_offset". Liquify ("_speed" 0) moves the picture's content by
// v x "_strength"; a flow map moves it along v over time ("_cur_time" x "_speed"), in two phases
// half a cycle apart and cross-faded when "_blend" is 1 so the loop does not jump.
// "_show_canvas" 1 shows the canvas itself.
#pass 0
#fragment
uniform sampler2D _SourceTex;
uniform sampler2D _flow_map;
uniform float _strength;
uniform int _show_canvas;
uniform vec4 _offset;
uniform float _speed;
uniform int _blend;
uniform float _cur_time;

void main() {
    vec4 flow = texture(_flow_map, clamp(v_uv - _offset.xy, 0.0, 1.0));
    if (_show_canvas == 1) {
        qv_FragColor = flow;
        return;
    }
    vec2 v = (flow.rg - 0.5) * _strength;
    if (_speed <= 0.0) {
        qv_FragColor = texture(_SourceTex, v_uv - v);
        return;
    }
    float phase = fract(_cur_time * _speed);
    vec4 a = texture(_SourceTex, v_uv - v * phase);
    if (_blend != 1) {
        qv_FragColor = a;
        return;
    }
    float phase2 = fract(phase + 0.5);
    vec4 b = texture(_SourceTex, v_uv - v * phase2);
    qv_FragColor = mix(a, b, abs(1.0 - 2.0 * phase));
}
