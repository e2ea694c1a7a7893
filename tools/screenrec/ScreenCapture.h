#pragma once
// Records the X11 screen (libavdevice's x11grab) into an MP4 file (H.264, or MPEG-4 part 2 when
// libx264 is missing). Wayland sessions have no x11grab access to other programs' windows:
// there the recorder says it is not supported.
#include <QString>
#include <atomic>

namespace rec {

// True when the session is Wayland (WAYLAND_DISPLAY or XDG_SESSION_TYPE says so).
bool IsWaylandSession();

// Records display (for example ":99"); refused in a Wayland session until stop is set or maxSeconds have passed (0: no
// limit) at fps pictures a second. False with a reason in error.
bool RecordScreen(const QString& display, const QString& outFile, double maxSeconds, int fps,
                  const std::atomic<bool>& stop, QString& error);

} // namespace rec
