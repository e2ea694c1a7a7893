#pragma once
// "Select all on this track": every row that holds a selected item or a selected
// transition gets all its items and their transitions selected.
#include "timeline/TimelineRow.h"

#include <QList>

// Returns how many items or transitions became selected. Like select-all, selecting
// from here opens no edit panel.
int SelectItemsOnSelectedRows(const QList<PTimeLineItem>* rows);
