/*
 * Finds faces and their eyes in a BGRA picture with two OpenCV cascade classifiers, behind plain C
 * calls. Loading gives an opaque pointer that holds both classifiers; detection needs it on each
 * call until it is freed. Faces are searched in a small grey copy, then the eyes of each face in
 * an enlarged or reduced cut-out of the full picture. Coordinates therefore pass through three
 * scales and are brought back to picture pixels before they are stored. An OpenCV exception ends
 * in an error text instead of crossing the C boundary.
 */
#include "videoengine/faces/FaceCascades.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The reduced copy faces are searched in, and the size of a face's upper part searched for eyes.
constexpr int kDetectWidth = 320;
constexpr int kEyeSearchWidth = 200;
constexpr const char* kFaceCascade = "haarcascade_frontalface_alt2.xml";
constexpr const char* kEyeCascade = "haarcascade_eye.xml";

struct Cascades {
    cv::CascadeClassifier faces, eyes;
};

// Cuts the text to the caller's buffer and ends it with a zero; a null or empty buffer is left
// alone.
void tell(char* error, int size, const std::string& text) {
    if (error && size > 0)
        std::snprintf(error, size_t(size), "%s", text.c_str());
}

// The height follows the picture's proportions, rounded and at least 1: 1000x333 at width 320
// gives 107 rows. Because of the rounding, the vertical scale can differ slightly from the
// horizontal one.
cv::Mat greyCopy(const cv::Mat& bgra, int width, bool equalize) {
    const int height =
        std::max(1, static_cast<int>(std::lround(bgra.rows * static_cast<double>(width) / bgra.cols)));
    cv::Mat small, grey;
    // Area averaging keeps fine detail from turning into false patterns when shrinking; a small
    // face part is enlarged linearly.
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
    // The blur grows with the box, so that one dark pixel or lash does not win over the pupil.
    cv::GaussianBlur(grey(box), soft, cv::Size(0, 0), std::max(1.0, box.width / 12.0));
    cv::Point darkest;
    cv::minMaxLoc(soft, nullptr, nullptr, &darkest, nullptr);
    // The spot is relative to the box, so the box's corner is added; the half points at the
    // pixel's middle.
    const cv::Point2d spot(box.x + darkest.x + 0.5, box.y + darkest.y + 0.5);
    // In a box 40 wide, a spot more than 12 pixels sideways from the centre is refused.
    if (std::abs(spot.x - centre.x) > box.width * 0.3 || std::abs(spot.y - centre.y) > box.height * 0.3)
        return centre;
    return spot;
}

// One face found in grey (the picture reduced by scale, scaleY), its eyes looked for in the
// picture itself.
VeFaceFound faceWithEyes(const cv::Mat& picture, const cv::Rect& r, double scale, double scaleY, Cascades& c,
                         VeUsualEyes usualEyes) {
    VeFaceFound face{r.x * scale, r.y * scaleY, r.width * scale, r.height * scaleY, {}, {}, {}};
    // Eyes: in the upper part of the face, at a size the eye cascade finds them in.
    const cv::Rect upper = cv::Rect(static_cast<int>(face.left), static_cast<int>(face.top),
                                    static_cast<int>(face.width), static_cast<int>(face.height * 0.6)) &
                           cv::Rect(0, 0, picture.cols, picture.rows);
    std::vector<cv::Rect> eyes;
    double eyeScale = 1;
    cv::Mat part;
    // After clipping to the picture little may remain; part then stays empty and both eye searches
    // are skipped, which leaves the usual positions.
    if (upper.width >= 8 && upper.height >= 8) {
        part = greyCopy(picture(upper), kEyeSearchWidth, false);
        // Picture pixels per pixel of part: an upper part 300 wide gives 1.5, one 100 wide gives
        // 0.5.
        eyeScale = static_cast<double>(upper.width) / part.cols;
        c.eyes.detectMultiScale(part, eyes, 1.1, 3, 0, cv::Size(12, 12));
    }
    // The largest eye on each side of the face's middle line; an eye not found is looked for
    // around where eyes usually are.
    std::sort(eyes.begin(), eyes.end(),
              [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
    // Filled in before the search results, which overwrite them; the second search also starts
    // from these positions.
    usualEyes(face.left, face.top, face.width, face.height, face.eyeX, face.eyeY, face.eyeRadius);
    const cv::Rect inPart(0, 0, part.cols, part.rows);
    bool have[2] = {false, false};
    for (const cv::Rect& e : eyes) {
        const cv::Point2d pupil = pupilIn(part, e);
        const double cx = upper.x + pupil.x * eyeScale;
        const int side = cx < face.left + face.width / 2 ? 0 : 1;
        // The list is sorted by size, so the first eye on a side is its largest.
        if (have[side])
            continue;
        have[side] = true;
        face.eyeX[side] = cx;
        face.eyeY[side] = upper.y + pupil.y * eyeScale;
        face.eyeRadius[side] = e.width * eyeScale * 0.75;
    }
    for (int side = 0; side < 2 && !part.empty(); ++side) {
        if (have[side])
            continue;
        // A box around the usual eye position, 24% of the face's width and 20% of its height,
        // turned into part's pixels and clipped to it.
        const cv::Rect box =
            cv::Rect(static_cast<int>((face.eyeX[side] - upper.x - face.width * 0.12) / eyeScale),
                     static_cast<int>((face.eyeY[side] - upper.y - face.height * 0.1) / eyeScale),
                     static_cast<int>(face.width * 0.24 / eyeScale),
                     static_cast<int>(face.height * 0.2 / eyeScale)) &
            inPart;
        if (box.width < 4 || box.height < 4)
            continue;
        const cv::Point2d pupil = pupilIn(part, box);
        // Only the position is refined here; the radius stays the usual one, as no eye box was
        // measured.
        face.eyeX[side] = upper.x + pupil.x * eyeScale;
        face.eyeY[side] = upper.y + pupil.y * eyeScale;
    }
    return face;
}

} // namespace

extern "C" {

// Both classifiers must load, else the half-filled pair is freed on return. On success the caller
// owns the pointer and gives it back to veFaceCascadesFree.
void* veFaceCascadesLoad(const char* dir, char* error, int errorSize) {
    auto cascades = std::make_unique<Cascades>();
    const std::string folder = dir ? dir : "";
    const std::string facePath = folder + "/" + kFaceCascade, eyePath = folder + "/" + kEyeCascade;
    try {
        if (cascades->faces.load(facePath) && cascades->eyes.load(eyePath))
            return cascades.release();
    } catch (const cv::Exception& e) {
        tell(error, errorSize, e.what());
        return nullptr;
    }
    tell(error, errorSize, facePath + " and " + eyePath + " cannot be loaded");
    return nullptr;
}

void veFaceCascadesFree(void* cascades) {
    delete static_cast<Cascades*>(cascades);
}

// A missing argument gives 0 without an error text, the same as a picture without faces.
int veFaceCascadesDetect(void* cascades, const uint8_t* bgra, int width, int height, int stride,
                         VeUsualEyes usualEyes, VeFaceFound* out, int max, char* error, int errorSize) {
    if (!cascades || !bgra || !usualEyes || !out || max <= 0)
        return 0;
    Cascades& c = *static_cast<Cascades*>(cascades);
    try {
        // Wraps the caller's pixels without copying them, so they must stay valid during the call;
        // the cast is only for the constructor, as the pixels are just read.
        const cv::Mat picture(height, width, CV_8UC4, const_cast<uint8_t*>(bgra),
                              static_cast<size_t>(stride));
        const cv::Mat grey = greyCopy(picture, std::min(width, kDetectWidth), true);
        const double scale = static_cast<double>(width) / grey.cols;
        const double scaleY = static_cast<double>(height) / grey.rows;
        // The smallest face looked for is a tenth of the shorter side, at least 24: a 320x180 copy
        // gives 24, a 320x400 copy 32.
        const int minSide = std::max(24, std::min(grey.cols, grey.rows) / 10);
        std::vector<cv::Rect> faces;
        c.faces.detectMultiScale(grey, faces, 1.1, 3, 0, cv::Size(minSide, minSide));
        int n = 0;
        for (const cv::Rect& r : faces) {
            if (n == max)
                break;
            out[n++] = faceWithEyes(picture, r, scale, scaleY, c, usualEyes);
        }
        return n;
    } catch (const cv::Exception& e) {
        tell(error, errorSize, e.what());
        return -1;
    }
}
}
