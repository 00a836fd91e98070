// The CPU pixel sort's turns: "_source" turned by "_angle" degrees (a multiple of 90) about the
// centre, so that the lines to sort become rows and back; where the turned picture is empty the
// unsorted layer "_oriTex" shows.
#pass 0
#fragment
uniform sampler2D _source;
uniform sampler2D _oriTex;
uniform float _angle;
void main() {
    float a = radians(_angle);
    vec2 d = v_uv - 0.5;
    vec2 uv = vec2(cos(a) * d.x - sin(a) * d.y, sin(a) * d.x + cos(a) * d.y) + 0.5;
    vec4 sorted = texture(_source, uv);
    qv_FragColor = sorted.a > 0.0 ? sorted : texture(_oriTex, v_uv);
}
