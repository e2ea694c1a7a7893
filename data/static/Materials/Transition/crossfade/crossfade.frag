// Crossfade: the incoming scene fades in over the outgoing one.
vec4 transition(vec2 uv) {
    return mix(getFromColor(uv), getToColor(uv), progress);
}
