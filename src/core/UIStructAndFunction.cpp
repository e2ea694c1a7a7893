#include "core/UIStructAndFunction.h"

#include "core/PathNames.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

bool IsSlideRectEmpty(const SLIDE_RECT& rect) {
    return rect.Right == 0.0f || rect.Bottom == 0.0f;
}

void CopyVideoEditInfo(const TVideoEditInfo* source, TVideoEditInfo* destination) {
    if (!source || !destination || source == destination)
        return;
    *destination = *source;
    // Arrays of the destination's own, so neither record ever shares storage with the other
    // (records are handed between threads by copying).
    destination->arrRcMosaic = QList<SLIDE_RECT>(source->arrRcMosaic.cbegin(), source->arrRcMosaic.cend());
    destination->arrRcDelogo = QList<SLIDE_RECT>(source->arrRcDelogo.cbegin(), source->arrRcDelogo.cend());
}

void CopyTextInfoArray(TArrTextInfo& destination, const TArrTextInfo& source) {
    // Built apart first: destination and source may be the same list.
    TArrTextInfo copy;
    copy.reserve(source.size());
    for (const TTextInfo& text : source)
        copy.emplace_back(text); // every field, the whole text record included
    destination = std::move(copy);
}

QString GetDesktopDir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::homePath();
    return AddTrailingSlash(dir);
}
