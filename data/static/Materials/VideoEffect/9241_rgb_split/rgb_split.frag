// RGB split: red and blue drift apart sideways.
uniform float amount; // = 0.01
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    float r = getColor(uv - vec2(amount, 0.0)).r;
    float b = getColor(uv + vec2(amount, 0.0)).b;
    return vec4(min(r, c.a), c.g, min(b, c.a), c.a);
}
