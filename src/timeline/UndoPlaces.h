#pragma once
// Places of items in their rows' lists while an undo step is put back. A step over a main-row
// edit names thousands of items that only shifted in time; they stay in their lists, so finding
// and checking their places must not cost a walk of the row per item.
#include "timeline/ImageVideo.h"
#include "timeline/UndoStore.h"

#include <QHash>
#include <map>
#include <vector>

class TimelineRows;

namespace tl {

// Where items stand in their rows now. Items of one row usually stand at their recorded place
// moved by the same amount (the clips after a deleted one all stand one place earlier), so
// that guess is tried first; a row is read whole only when guesses miss.
class RowPlaces {
public:
    // The item's index in its row's list, -1 when it is in none; guess: where it may stand.
    int find(const TImageVideo* item, int guess);

private:
    std::map<PTimeLineItem, int> m_shift;                           // last found index - guess
    std::map<PTimeLineItem, QHash<const TImageVideo*, int>> m_read; // rows read whole
};

// After a step was put back: every item that stayed in its list (inPlace) or came back to the row
// it names stands at its recorded index. A row where one does not (a main-row clip moved to
// another place, its neighbours shifted in time only) is put in that order; its other items keep
// their order in the places left.
void putInRecordedOrder(const TimelineRows& rows, const std::vector<TActionCell>& cells,
                        const std::vector<TImageVideo*>& items, const std::vector<char>& inPlace);

} // namespace tl
