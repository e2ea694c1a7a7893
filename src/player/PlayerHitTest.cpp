/*
 * Finds the timeline item under a player pixel at a given time. The rows are first gathered into a
 * search order, then their items are filtered by use and time span before their shape is tested.
 * Text items go through a test that also stores the chosen text on the item, so a lookup can
 * change state. Pictures are tested as rectangles held in fractions of the player size.
 */
#include "player/PlayerHitTest.h"

#include "core/NumberUtils.h"
#include "player/PlayerGeometry.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"

namespace vp {

namespace {

// The left and top edges count as inside, the right and bottom ones do not, so neighbours sharing
// an edge never both claim a pixel. Left 0.25 and Right 0.5 on a 400 wide player accept x from 100
// to 199.
bool hits(const SLIDE_RECT& rc, QPoint pt, QSize player) {
    const int64_t l = RoundHalfAwayFromZero(double(rc.Left) * player.width());
    const int64_t t = RoundHalfAwayFromZero(double(rc.Top) * player.height());
    const int64_t r = RoundHalfAwayFromZero(double(rc.Right) * player.width());
    const int64_t b = RoundHalfAwayFromZero(double(rc.Bottom) * player.height());
    return l <= pt.x() && pt.x() < r && t <= pt.y() && pt.y() < b;
}

bool spans(const TImageVideo* item, int64_t t) {
    return item->VideoItemInfo().nStartTimeLine <= t && t <= item->VideoItemInfo().nEndTimeLine;
}

bool hitText(TImageVideo* item, QPoint pt, QSize player) {
    const TArrTextInfo& texts = item->ArrTextInfo;
    if (texts.size() == 1) {
        if (!hits(texts[0].rcPos, pt, player))
            return false;
        item->FSelectedTextIndex = texts[0].TextParam.nIndex;
        return true;
    }
    // Type decides before list order: a type 0 text wins over a type 2 text that stands earlier in
    // the list, and type 1 comes last.
    for (int type : {0, 2, 1})
        for (const TTextInfo& t : texts)
            if (t.TextParam.nType == type && hits(t.rcPos, pt, player)) {
                item->FSelectedTextIndex = t.TextParam.nIndex;
                return true;
            }
    return false;
}

} // namespace

TImageVideo* GetImageVideoByPlayerPt(const QList<TTimeLineItem*>* rows, QPoint pt, QSize player,
                                     int64_t nSeekTime) {
    if (!rows || player.width() <= 0 || player.height() <= 0)
        return nullptr;
    QList<TTimeLineItem*> order;
    for (TTimeLineItem* r : *rows)
        if (r->nType == Material_TYPE_TEXT || r->nType == Material_TYPE_TEXT_AUDIO)
            order.append(r);
    for (int type : {Material_TYPE_ANIMATION, Material_TYPE_PICTUREINVIDEO})
        for (TTimeLineItem* r : *rows)
            if (r->nType == type)
                order.append(r);
    for (TTimeLineItem* r : *rows)
        if (r->nType == Material_TYPE_VIDEO) {
            // Only the first video row takes part, hence the break.
            order.append(r);
            break;
        }
    for (TTimeLineItem* row : order) {
        if (!row->lstItem)
            continue;
        const bool textRow = row->nType == Material_TYPE_TEXT || row->nType == Material_TYPE_TEXT_AUDIO;
        for (TImageVideo* item : *row->lstItem) {
            if (!item->bUse())
                continue;
            if (!spans(item, nSeekTime))
                continue;
            // A text item on another kind of row is tested by its texts too, not by its media
            // rectangle.
            if (textRow || item->MaterialType() == Material_TYPE_TEXT) {
                if (hitText(item, pt, player))
                    return item;
                continue;
            }
            int angle = item->VideoEditInfo()->nAngle;
            SLIDE_RECT rc = item->rcMediaPos();
            item->GetAngleAndRectBySeekTime(angle, rc, nullptr, nullptr, nullptr, nSeekTime);
            if (IsSlideRectEmpty(rc))
                continue;
            if (angle % 360 != 0)
                rc = GetPosWithAngle(rc, angle, player.width(), player.height());
            if (hits(rc, pt, player))
                return item;
        }
    }
    return nullptr;
}

} // namespace vp
