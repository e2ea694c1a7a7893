// Noir: hard black and white.
vec4 filterColor(vec2 uv) {
    vec4 c = getColor(uv);
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    l = smoothstep(0.15 * c.a, 0.85 * c.a, l) * c.a;
    return vec4(vec3(l), c.a);
}
