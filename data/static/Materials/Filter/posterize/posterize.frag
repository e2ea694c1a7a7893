// Posterize: few levels per colour.
uniform float levels; // = 4.0
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    return vec4(floor(c.rgb * levels + 0.5) / levels, c.a);
}
