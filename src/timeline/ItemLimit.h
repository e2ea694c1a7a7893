#pragma once
// How many items a project holds: one limit for the whole program. The project reader opens every
// project of up to this many items, and every request that would put more on the timeline (a
// split, a paste, an import of media or of a subtitle file) is refused before it changes
// anything, with a message that says how many still fit. So a project the editor saves always
// opens again.
#include <QString>

class TimelineRows;

namespace tl {

// A long event's subtitles run to over half a million cues; the timeline's records of this many
// items take a few gigabytes, and the reader opens their file in seconds (bench/NOTES.md).
inline constexpr int kMaxProjectItems = 600000;

// The limit in force: kMaxProjectItems, unless a test lowered it to build projects at the limit.
int ProjectItemLimit();
// Sets the limit in force (tests); a value below 1 puts kMaxProjectItems back.
void SetProjectItemLimit(int limit);

// How many more items fit beside itemsNow (never negative).
int ItemRoom(int itemsNow);
// The refusal of a request that would add `adding` items to a project of itemsNow: the limit and
// how many still fit, in the language in use.
QString TooManyItemsText(int adding, int itemsNow);
// True when `adding` more items fit beside the items on the rows (as the project file counts them:
// transitions and zooms ride on their clips); otherwise false, and with tell a notice in the main
// window (the timeline host's toast) says how many fit. Every request of the timeline editor that
// makes items asks before it changes anything.
bool RoomForItems(const TimelineRows& rows, int adding, bool tell = true);

} // namespace tl
