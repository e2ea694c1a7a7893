#pragma once
// The numbers behind the Video page's speed, reverse play, rotation and flip controls, without
// widgets: the re-timed length, the cut range mirrored for a reversed copy, quarter turns, and the
// reversed copy's name and folder.
#include <QString>
#include <cstdint>

namespace ce {

// The item's new length for a speed slider position (speed = position / 10): the source length
// divided by the speed, truncated to whole µs. A position below 1 counts as 1.
int64_t SpeedRetimedLength(int64_t sourceLength, int position);

// The cut range of a clip played from its reversed copy (or back): [total - end, total - start].
// A clip using the whole source keeps [0, total]; a cut end of 0 means "to the end" of the source.
void MirrorCutRange(int64_t& cutStart, int64_t& cutEnd, int64_t total);

// A quarter turn: left gives (angle - 90 + 360) mod 360, right (angle + 90) mod 360.
int QuarterTurn(int angle, bool left);

// The 16 lower-case hexadecimal digits from the 9th of the MD5 digest of the text as UTF-8;
// bLower lower-cases the text first ("abc" gives 3cd24fb0d6963f7d).
QString Md5Short16(const QString& text, bool bLower = true);

// The hidden work folder of reversed copies ("…/.ReverseTmpDir/" in the per-user data folder),
// made when missing; empty when it cannot be made.
QString GetReverseTmpDir();

// The reversed copy's path for a source: folder + the digest of the exact path (case-sensitive
// file systems keep two files that differ only in case apart) + the source's extension. The
// folder is GetReverseTmpDir(), or the temporary work folder when that is empty.
QString ReverseCopyPath(const QString& source, const QString& folder = QString());

} // namespace ce
