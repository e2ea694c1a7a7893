#include "videoengine/render/FaceTracker.h"

#include "videoengine/common/EngineLog.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#ifndef VE_FACE_CASCADE_DIR
#define VE_FACE_CASCADE_DIR "/usr/share/opencv4/haarcascades"
#endif

namespace ve {
namespace {

// The reduced copy faces are searched in, and the size of a face's upper part searched for eyes.
constexpr int kDetectWidth = 320;
constexpr int kEyeSearchWidth = 200;
constexpr const char* kFaceCascade = "haarcascade_frontalface_alt2.xml";
constexpr const char* kEyeCascade = "haarcascade_eye.xml";

cv::Mat greyCopy(const cv::Mat& bgra, int width, bool equalize) {
    const int height =
        std::max(1, static_cast<int>(std::lround(bgra.rows * static_cast<double>(width) / bgra.cols)));
    cv::Mat small, grey;
    cv::resize(bgra, small, cv::Size(width, height), 0, 0,
               width < bgra.cols ? cv::INTER_AREA : cv::INTER_LINEAR);
    cv::cvtColor(small, grey, cv::COLOR_BGRA2GRAY);
    if (equalize)
        cv::equalizeHist(grey, grey);
    return grey;
}

// The eye's middle: the darkest spot (the pupil) of the blurred box when it lies in the box's
// middle part, else the box's centre (the box also takes in some of the brow).
cv::Point2d pupilIn(const cv::Mat& grey, const cv::Rect& box) {
    const cv::Point2d centre(box.x + box.width / 2.0, box.y + box.height / 2.0);
    cv::Mat soft;
    cv::GaussianBlur(grey(box), soft, cv::Size(0, 0), std::max(1.0, box.width / 12.0));
    cv::Point darkest;
    cv::minMaxLoc(soft, nullptr, nullptr, &darkest, nullptr);
    const cv::Point2d spot(box.x + darkest.x + 0.5, box.y + darkest.y + 0.5);
    if (std::abs(spot.x - centre.x) > box.width * 0.3 || std::abs(spot.y - centre.y) > box.height * 0.3)
        return centre;
    return spot;
}

double overlap(const FaceRegion& a, const FaceRegion& b) {
    const double w = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
    const double h = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
    if (w <= 0 || h <= 0)
        return 0;
    const double both = w * h;
    return both / (a.width * a.height + b.width * b.height - both);
}

} // namespace

struct FaceDetector::Cascades {
    cv::CascadeClassifier faces, eyes;
};

FaceDetector::FaceDetector(std::string cascadeDir) : m_dir(std::move(cascadeDir)) {}
FaceDetector::~FaceDetector() = default;

FaceDetector& FaceDetector::shared() {
    static FaceDetector detector(VE_FACE_CASCADE_DIR);
    return detector;
}

bool FaceDetector::loadLocked() {
    if (m_loadTried)
        return m_cascades != nullptr;
    m_loadTried = true;
    auto cascades = std::make_unique<Cascades>();
    const std::string facePath = m_dir + "/" + kFaceCascade, eyePath = m_dir + "/" + kEyeCascade;
    bool loaded = false;
    try {
        loaded = cascades->faces.load(facePath) && cascades->eyes.load(eyePath);
    } catch (const cv::Exception& e) {
        log(LogLevel::Warning, "face cascades in %s: %s", m_dir.c_str(), e.what());
    }
    if (!loaded) {
        log(LogLevel::Warning,
            "face cascades %s and %s cannot be loaded: thin face and big eye leave pictures as they are",
            facePath.c_str(), eyePath.c_str());
        return false;
    }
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
    try {
        const cv::Mat picture(p.height, p.width, CV_8UC4, const_cast<uint8_t*>(p.data),
                              static_cast<size_t>(p.stride));
        const int width = std::min(p.width, kDetectWidth);
        const cv::Mat grey = greyCopy(picture, width, true);
        const double scale = static_cast<double>(p.width) / grey.cols;
        const double scaleY = static_cast<double>(p.height) / grey.rows;
        const int minSide = std::max(24, std::min(grey.cols, grey.rows) / 10);
        std::vector<cv::Rect> faces;
        m_cascades->faces.detectMultiScale(grey, faces, 1.1, 3, 0, cv::Size(minSide, minSide));
        for (const cv::Rect& r : faces) {
            FaceRegion face{r.x * scale, r.y * scaleY, r.width * scale, r.height * scaleY, {}};
            // Eyes: in the upper part of the face, at a size the eye cascade finds them in.
            const cv::Rect upper =
                cv::Rect(static_cast<int>(face.left), static_cast<int>(face.top),
                         static_cast<int>(face.width), static_cast<int>(face.height * 0.6)) &
                cv::Rect(0, 0, p.width, p.height);
            std::vector<cv::Rect> eyes;
            double eyeScale = 1;
            cv::Mat part;
            if (upper.width >= 8 && upper.height >= 8) {
                part = greyCopy(picture(upper), kEyeSearchWidth, false);
                eyeScale = static_cast<double>(upper.width) / part.cols;
                m_cascades->eyes.detectMultiScale(part, eyes, 1.1, 3, 0, cv::Size(12, 12));
            }
            // The largest eye on each side of the face's middle line; an eye not found is looked
            // for around where eyes usually are.
            std::sort(eyes.begin(), eyes.end(),
                      [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
            std::vector<FaceRegion::Eye> usual =
                FaceRegion::estimatedEyes(face.left, face.top, face.width, face.height);
            const cv::Rect inPart(0, 0, part.cols, part.rows);
            bool have[2] = {false, false};
            for (const cv::Rect& e : eyes) {
                const cv::Point2d pupil = pupilIn(part, e);
                const double cx = upper.x + pupil.x * eyeScale;
                const int side = cx < face.left + face.width / 2 ? 0 : 1;
                if (have[side])
                    continue;
                have[side] = true;
                usual[side] = {cx, upper.y + pupil.y * eyeScale, e.width * eyeScale * 0.75};
            }
            for (int side = 0; side < 2 && !part.empty(); ++side) {
                if (have[side])
                    continue;
                FaceRegion::Eye& e = usual[side];
                const cv::Rect box =
                    cv::Rect(static_cast<int>((e.x - upper.x - face.width * 0.12) / eyeScale),
                             static_cast<int>((e.y - upper.y - face.height * 0.1) / eyeScale),
                             static_cast<int>(face.width * 0.24 / eyeScale),
                             static_cast<int>(face.height * 0.2 / eyeScale)) &
                    inPart;
                if (box.width < 4 || box.height < 4)
                    continue;
                const cv::Point2d pupil = pupilIn(part, box);
                e.x = upper.x + pupil.x * eyeScale;
                e.y = upper.y + pupil.y * eyeScale;
            }
            face.eyes = usual;
            found.push_back(face.scaled(1.0 / p.width, 1.0 / p.height));
        }
    } catch (const cv::Exception& e) {
        log(LogLevel::Warning, "face detection failed: %s", e.what());
        found.clear();
    }
    return found;
}

std::vector<FaceRegion> FaceTracker::facesFor(ConstImageView picture, int64_t frameTime) {
    if (!m_valid || std::llabs(frameTime - m_time) >= kReuseUs) {
        std::vector<FaceRegion> found = m_detector.detect(picture);
        ++m_detections;
        if (m_valid && std::llabs(frameTime - m_time) < kFollowUs) {
            for (FaceRegion& face : found) {
                auto before = std::max_element(m_faces.begin(), m_faces.end(),
                                               [&](const FaceRegion& a, const FaceRegion& b) {
                                                   return overlap(face, a) < overlap(face, b);
                                               });
                if (before == m_faces.end() || overlap(face, *before) < 0.3)
                    continue;
                const auto mid = [](double& now, double was) { now = (now + was) / 2; };
                mid(face.left, before->left), mid(face.top, before->top);
                mid(face.width, before->width), mid(face.height, before->height);
                for (size_t i = 0; i < face.eyes.size() && i < before->eyes.size(); ++i) {
                    mid(face.eyes[i].x, before->eyes[i].x), mid(face.eyes[i].y, before->eyes[i].y);
                    mid(face.eyes[i].radius, before->eyes[i].radius);
                }
            }
        }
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
