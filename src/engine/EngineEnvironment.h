#pragma once
// What the engine reports of the machine and the one cache it keeps across previews, for the main
// window's start and close and the project's writer facts.
#include <QString>

namespace eb {

// True when the engine can draw with OpenGL; otherwise it renders on the processor.
bool EngineOpenGLUsable();
// The OpenGL version the engine found; empty without OpenGL.
QString EngineOpenGLVersion();
// Frees the engine's cache of decoded pictures (the main window's close).
void EngineImageCacheClear();
// Checks a caption's picture file as making its caption would, on any thread (the subtitle picture
// workers, right after writing it), so that the caption made on the window's thread does not decode
// it again. False when the engine cannot read it.
bool CheckCaptionPicture(const QString& file);
// After a project has been freed (its virtual video, rows and undo steps): drops the engine's
// decoded pictures and hands the memory the C library keeps free back to the system.
void ReleaseClosedProjectMemory();

} // namespace eb
