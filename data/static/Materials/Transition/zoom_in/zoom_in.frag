// Zoom: the outgoing scene grows towards the viewer while the incoming one fades in.
uniform float strength; // = 0.6
vec4 transition(vec2 uv) {
    float s = 1.0 + strength * progress;
    vec2 from = (uv - 0.5) / s + 0.5;
    return mix(getFromColor(from), getToColor(uv), smoothstep(0.0, 1.0, progress));
}
