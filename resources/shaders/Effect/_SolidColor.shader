// The solid-colour fill: "_color" over the whole target. It samples nothing, so it draws into the
// layer's own target without a copy of it; an inner mask is mixed by the effect pass.
#pass 0
#fragment
uniform vec4 _color;
void main() { qv_FragColor = _color; }
