// Film grain: noise that changes every frame.
uniform float amount; // = 0.08
float hash(vec2 p) {
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    float n = hash(floor(uv * resolution) + floor(time * 24.0) * 7.31) - 0.5;
    return vec4(c.rgb + n * amount * c.a, c.a);
}
