// Cool: more blue and cyan, less red.
uniform float amount; // = 0.12
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    return vec4(c.r - amount * c.a, c.g + amount * 0.2 * c.a, c.b + amount * c.a, c.a);
}
