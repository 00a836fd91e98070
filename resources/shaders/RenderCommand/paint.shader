// The paint canvas pass: the layer's source is replaced by the painted canvas "_paint".
#pass 0
#fragment
uniform sampler2D _paint;
void main() { qv_FragColor = texture(_paint, v_uv); }
