// Finds faces and their eyes for thin face and big eye with OpenCV's cascade classifiers (the
// cascade files of the system's OpenCV data). Detection runs on a reduced grey copy of the picture
// and is expensive, so a media's tracker reuses what it found over nearby frames and smooths the
// positions between detections.
#pragma once

#include "videoengine/render/Compositor.h"
#include "videoengine/render/FaceWarp.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ve {

// The loaded classifiers; one detection at a time (a classifier keeps working state of its own).
class FaceDetector {
public:
    // cascadeDir holds the face and eye cascade files.
    explicit FaceDetector(std::string cascadeDir);
    ~FaceDetector();
    FaceDetector(const FaceDetector&) = delete;
    FaceDetector& operator=(const FaceDetector&) = delete;

    // The process's detector on the system's cascade folder.
    static FaceDetector& shared();

    // Faces in the picture (premultiplied BGRA), in coordinates of a picture 1 × 1 in size. Empty
    // when there is none, or when the cascade files cannot be loaded: that is logged once.
    std::vector<FaceRegion> detect(ConstImageView picture);
    // Whether the cascades are loaded (loads them on the first call).
    bool available();

private:
    struct Cascades;
    bool loadLocked();

    std::string m_dir;
    std::mutex m_mutex;
    std::unique_ptr<Cascades> m_cascades;
    bool m_loadTried = false;
};

// The faces of one media's pictures over time; used by one thread at a time.
class FaceTracker {
public:
    // Frames within this time of the last detection reuse it.
    static constexpr int64_t kReuseUs = 200000;
    // A detection within this time of the one before follows the same faces: their positions are
    // averaged with the ones before, which keeps the warps from trembling.
    static constexpr int64_t kFollowUs = 1000000;

    explicit FaceTracker(FaceDetector& detector = FaceDetector::shared()) : m_detector(detector) {}

    // The faces in the picture shown at frameTime (µs), in the picture's pixels.
    std::vector<FaceRegion> facesFor(ConstImageView picture, int64_t frameTime);
    // How many times the tracker ran the detector (tests).
    int detections() const { return m_detections; }

private:
    FaceDetector& m_detector;
    std::vector<FaceRegion> m_faces; // in a 1 × 1 picture
    int64_t m_time = 0;
    bool m_valid = false;
    int m_detections = 0;
};

} // namespace ve
