// Inverts a vector-graphics mask held in "_src1": white where the path was not drawn, fading out
// over the path's coverage.
#pass 0
#fragment
uniform sampler2D _src1;
void main() {
    float a = clamp(texture(_src1, v_uv).a, 0.0, 1.0);
    qv_FragColor = vec4(1.0, 1.0, 1.0, 1.0 - a);
}
