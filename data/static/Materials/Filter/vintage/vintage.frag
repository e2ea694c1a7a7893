// Vintage: faded sepia with lifted blacks and dark corners.
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    vec3 tone = vec3(l * 1.07 + 0.06, l * 0.95 + 0.05, l * 0.75 + 0.04) * c.a;
    vec2 d = uv - 0.5;
    float v = 1.0 - dot(d, d) * 1.4;
    return vec4(mix(c.rgb, tone, 0.8) * v, c.a);
}
