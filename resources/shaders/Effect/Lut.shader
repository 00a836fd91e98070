// A colour table's thumbnail: "_SourceTex" through "_lut", mixed by "_blend".
#pass 0
#fragment
uniform sampler2D _SourceTex;
#include "Effects/Lut.glsl"
void main() { qv_FragColor = qvLutGrade(texture(_SourceTex, v_uv)); }
