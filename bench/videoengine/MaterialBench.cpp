// Export speed with shader materials: a 10 s 1080p30 composition of two camera-like clips with a
// shader transition (1 s) between them and a filter over the whole length, exported to H.264
// veryfast at 8 Mbit/s, once on the GPU path (on machines without a GPU: Mesa's software
// rasteriser) and once with the GPU path switched off (the filter passes through, the transition
// crossfades). Exits with 1 when an export failed or wrote fewer frames than the film has.
// VANTELO_BENCH_MATERIAL_SECONDS sets the length.
#include "BenchFootage.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/render/GpuShader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// A filter and a transition like the starter ones (the bench runs without the program's data).
constexpr char kFilter[] =
    "uniform float amount; // = 0.12\n"
    "vec4 filterColor(vec2 uv) {\n"
    "    vec4 c = getColor(uv);\n"
    "    return vec4(c.r + amount * c.a, c.g + amount * 0.4 * c.a, c.b - amount * c.a, c.a);\n"
    "}\n";
constexpr char kTransition[] =
    "uniform float smoothness; // = 0.1\n"
    "vec4 transition(vec2 uv) {\n"
    "    float w = clamp((progress * (1.0 + smoothness) - uv.x) / smoothness, 0.0, 1.0);\n"
    "    return mix(getFromColor(uv), getToColor(uv), w);\n"
    "}\n";

double exportSeconds(const std::string& clip, const std::string& filter, const std::string& transition,
                     const std::string& out, int seconds, bool& ok) {
    const int64_t half = int64_t(seconds) * 500000, end = int64_t(seconds) * 1000000;
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE first = rdVECreateScene(0, half);
    rdVESetMediaDisplayMode(rdVESceneAddMedia(first, clip.c_str()), 3);
    rdVEAddScene(vv, first);
    HSCENE second = rdVECreateScene(half, end);
    HMEDIA m = rdVESceneAddMedia(second, clip.c_str());
    rdVESetMediaDisplayMode(m, 3);
    rdVESetMediaFlip(m, 1);
    rdVEAddScene(vv, second);
    rdVESetSceneTransitionWithShader(vv, first, transition.c_str(), 1000000);
    rdVEAddFilter(vv, filter.c_str(), 0, end);
    rdVESetFrameSize(vv, 1920, 1080);
    rdVESetOutPath(vv, out.c_str());
    rdVESetVideoCodec(vv, "libx264");
    rdVESetFPS(vv, 30);
    rdVESetVideoBitrate(vv, 8000);
    const Clock::time_point start = Clock::now();
    ok = rdVEEditMedia(vv) == VE_RESULT_OK;
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    rdVEVirtualVideoDestory(vv);
    return took;
}

} // namespace

int main() {
    int seconds = 10;
    if (const char* env = getenv("VANTELO_BENCH_MATERIAL_SECONDS"))
        seconds = std::max(2, atoi(env));
    vetest::TempDir dir;
    const std::string clip = dir.file("camera.mp4"), filter = dir.file("warm.frag"),
                      transition = dir.file("wipe.frag");
    std::ofstream(filter) << kFilter;
    std::ofstream(transition) << kTransition;
    if (!vebench::makeCameraClip(clip, seconds / 2 + 1)) {
        printf("materials: FAILED: could not make the sample clip\n");
        return 1;
    }
    const int frames = seconds * 30;
    char version[1024] = {};
    rdVEGetOpenGLVersion(version);
    bool gpuOk = false, cpuOk = false;
    const double gpu = exportSeconds(clip, filter, transition, dir.file("gpu.mp4"), seconds, gpuOk);
    ve::setGpuShadersEnabled(false);
    const double cpu = exportSeconds(clip, filter, transition, dir.file("cpu.mp4"), seconds, cpuOk);
    printf("export %d s of 1080p30 with a shader transition and a filter to H.264 veryfast 8 Mbit/s:\n",
           seconds);
    printf("  GPU path (%s)  %6.1f fps (%6.1f s)%s\n", version, frames / gpu, gpu, gpuOk ? "" : "  FAILED");
    printf("  CPU fallback (filter passed through, crossfade)  %6.1f fps (%6.1f s)%s\n", frames / cpu, cpu,
           cpuOk ? "" : "  FAILED");
    const int gpuFrames = vetest::probeOutput(dir.file("gpu.mp4")).videoFrames;
    const int cpuFrames = vetest::probeOutput(dir.file("cpu.mp4")).videoFrames;
    if (!gpuOk || !cpuOk || gpuFrames < frames || cpuFrames < frames) {
        printf("  FAILED: %d and %d of %d frames written\n", gpuFrames, cpuFrames, frames);
        return 1;
    }
    return 0;
}
