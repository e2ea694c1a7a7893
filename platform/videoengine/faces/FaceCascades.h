// The face finder on OpenCV's cascade classifiers, built as a module of its own that the engine
// loads on the first thin face or big eye: OpenCV's libraries (with their dependencies) take about
// 7 MB of memory as soon as they are loaded, which every other use of the engine (an export
// without those effects, a preview) would otherwise carry. Plain C calls, so that the engine finds
// them by name.
#pragma once

#include <cstdint>

extern "C" {

struct VeFaceFound {
    double left, top, width, height; // in the picture's pixels
    double eyeX[2], eyeY[2], eyeRadius[2];
};

// Where a face's eyes usually lie, for an eye the classifier did not find (the engine's rule).
typedef void (*VeUsualEyes)(double left, double top, double width, double height, double eyeX[2],
                            double eyeY[2], double eyeRadius[2]);

// The classifiers from the folder's cascade files; null with the reason in error when they
// cannot be loaded.
void* veFaceCascadesLoad(const char* dir, char* error, int errorSize);
void veFaceCascadesFree(void* cascades);
// The faces in a premultiplied BGRA picture, at most max; -1 with the reason in error on a fault.
int veFaceCascadesDetect(void* cascades, const uint8_t* bgra, int width, int height, int stride,
                         VeUsualEyes usualEyes, VeFaceFound* out, int max, char* error, int errorSize);
}
