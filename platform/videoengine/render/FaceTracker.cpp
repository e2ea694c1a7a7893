/*
 * Finds faces through a module loaded at run time and carries them from frame to frame. The
 * detector loads the module and its cascades on first use, under its mutex, and gives regions as
 * fractions of the picture. The tracker keeps the last list with its time, reuses it for nearby
 * frames and averages new positions with it when the gap is short. Each list it returns is scaled
 * to the picture of that call.
 */
#include "videoengine/render/FaceTracker.h"

#include "videoengine/common/EngineLog.h"
#include "videoengine/faces/FaceCascades.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

#ifndef VE_FACE_CASCADE_DIR
#define VE_FACE_CASCADE_DIR "/usr/share/opencv4/haarcascades"
#endif
#ifndef VE_FACES_MODULE_NAME
#define VE_FACES_MODULE_NAME "libvideoengine_faces.so"
#endif

namespace ve {
namespace {

// Shared area over joined area, from 0 to 1. Two 2 × 2 boxes set 1 apart sideways share 2 of 6, so
// 0.33. An empty box leaves early, which also avoids dividing zero by zero.
double overlap(const FaceRegion& a, const FaceRegion& b) {
    const double w = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
    const double h = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
    if (w <= 0 || h <= 0)
        return 0;
    const double both = w * h;
    return both / (a.width * a.height + b.width * b.height - both);
}

// Passed to the module as a callback, with plain arrays in place of the vector. A 100 × 100 box at
// the origin gives eyes at (30, 40) and (70, 40), radius 18.
void usualEyes(double left, double top, double width, double height, double eyeX[2], double eyeY[2],
               double eyeRadius[2]) {
    const std::vector<FaceRegion::Eye> eyes = FaceRegion::estimatedEyes(left, top, width, height);
    for (int i = 0; i < 2; ++i) {
        eyeX[i] = eyes[i].x;
        eyeY[i] = eyes[i].y;
        eyeRadius[i] = eyes[i].radius;
    }
}

// The finder module: where it was built, else beside the program.
void* openFacesModule() {
    std::vector<std::string> places;
#ifdef VE_FACES_MODULE
    places.push_back(VE_FACES_MODULE);
#endif
    char exe[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string dir(exe, size_t(n));
        dir.resize(dir.find_last_of('/') + 1);
        places.push_back(dir + VE_FACES_MODULE_NAME);
    }
    for (const std::string& place : places)
        if (void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
    // dlerror describes the latest failure, so the reason logged is that of the last place tried.
    log(LogLevel::Warning, "the face finder %s cannot be loaded: %s", VE_FACES_MODULE_NAME, dlerror());
    return nullptr;
}

} // namespace

struct FaceDetector::Cascades {
    void* module = nullptr;
    void* cascades = nullptr;
    decltype(&veFaceCascadesFree) free = nullptr;
    decltype(&veFaceCascadesDetect) detect = nullptr;
    ~Cascades() {
        if (cascades && free)
            free(cascades);
        // The module stays loaded: OpenCV keeps process-wide state that must not go away.
    }
};

FaceDetector::FaceDetector(std::string cascadeDir) : m_dir(std::move(cascadeDir)) {}
// Defaulted here because the unique_ptr can destroy Cascades only where that type is complete.
FaceDetector::~FaceDetector() = default;

FaceDetector& FaceDetector::shared() {
    static FaceDetector detector(VE_FACE_CASCADE_DIR);
    return detector;
}

bool FaceDetector::loadLocked() {
    // The caller holds m_mutex. A failed attempt is remembered too, so later calls neither retry
    // nor log again.
    if (m_loadTried)
        return m_cascades != nullptr;
    m_loadTried = true;
    auto cascades = std::make_unique<Cascades>();
    cascades->module = openFacesModule();
    if (!cascades->module)
        return false;
    auto load =
        reinterpret_cast<decltype(&veFaceCascadesLoad)>(dlsym(cascades->module, "veFaceCascadesLoad"));
    cascades->free =
        reinterpret_cast<decltype(&veFaceCascadesFree)>(dlsym(cascades->module, "veFaceCascadesFree"));
    cascades->detect =
        reinterpret_cast<decltype(&veFaceCascadesDetect)>(dlsym(cascades->module, "veFaceCascadesDetect"));
    char error[512] = "";
    if (load && cascades->free && cascades->detect)
        cascades->cascades = load(m_dir.c_str(), error, int(sizeof error));
    if (!cascades->cascades) {
        log(LogLevel::Warning,
            "face cascades in %s cannot be loaded (%s): thin face and big eye leave pictures as they are",
            m_dir.c_str(), error);
        return false;
    }
    // Set only after everything loaded, so a non-null m_cascades is ready for detect.
    m_cascades = std::move(cascades);
    return true;
}

bool FaceDetector::available() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return loadLocked();
}

std::vector<FaceRegion> FaceDetector::detect(ConstImageView p) {
    std::vector<FaceRegion> found;
    if (!p.data || p.width < 8 || p.height < 8)
        return found;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!loadLocked())
        return found;
    constexpr int kMaxFaces = 32;
    VeFaceFound faces[kMaxFaces];
    char error[512] = "";
    const int n = m_cascades->detect(m_cascades->cascades, p.data, p.width, p.height, p.stride, &usualEyes,
                                     faces, kMaxFaces, error, int(sizeof error));
    if (n < 0)
        log(LogLevel::Warning, "face detection failed: %s", error);
    // A negative count skips the loop, so a failure returns an empty list.
    for (int i = 0; i < n; ++i) {
        const VeFaceFound& f = faces[i];
        FaceRegion face{f.left, f.top, f.width, f.height, {}};
        for (int side = 0; side < 2; ++side)
            face.eyes.push_back({f.eyeX[side], f.eyeY[side], f.eyeRadius[side]});
        found.push_back(face.scaled(1.0 / p.width, 1.0 / p.height));
    }
    return found;
}

std::vector<FaceRegion> FaceTracker::facesFor(ConstImageView picture, int64_t frameTime) {
    // The distance counts both ways, so a jump backwards also detects again. After a detection at
    // 1000000, frame 1199999 reuses it and 1200000 does not.
    if (!m_valid || std::llabs(frameTime - m_time) >= kReuseUs) {
        std::vector<FaceRegion> found = m_detector.detect(picture);
        ++m_detections;
        if (m_valid && std::llabs(frameTime - m_time) < kFollowUs) {
            for (FaceRegion& face : found) {
                auto before = std::max_element(m_faces.begin(), m_faces.end(),
                                               [&](const FaceRegion& a, const FaceRegion& b) {
                                                   return overlap(face, a) < overlap(face, b);
                                               });
                // The end test comes first because m_faces may be empty. A face without a good
                // match keeps its new position.
                if (before == m_faces.end() || overlap(face, *before) < 0.3)
                    continue;
                // Halfway between old and new: 0.40 then 0.50 gives 0.45. That result is the next
                // detection's old value, so earlier positions fade by half each time.
                const auto mid = [](double& now, double was) { now = (now + was) / 2; };
                mid(face.left, before->left), mid(face.top, before->top);
                mid(face.width, before->width), mid(face.height, before->height);
                for (size_t i = 0; i < face.eyes.size() && i < before->eyes.size(); ++i) {
                    mid(face.eyes[i].x, before->eyes[i].x), mid(face.eyes[i].y, before->eyes[i].y);
                    mid(face.eyes[i].radius, before->eyes[i].radius);
                }
            }
        }
        // An empty result is stored as well, so pictures without faces don't run the detector on
        // every frame.
        m_faces = std::move(found);
        m_time = frameTime;
        m_valid = true;
    }
    std::vector<FaceRegion> out;
    out.reserve(m_faces.size());
    for (const FaceRegion& face : m_faces)
        out.push_back(face.scaled(picture.width, picture.height));
    return out;
}

} // namespace ve
