// Grayscale: the picture's luminance, mixed in by strength.
uniform float strength; // = 1.0
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    return vec4(mix(c.rgb, vec3(l), strength), c.a);
}
