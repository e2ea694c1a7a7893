// The keyframe commands of the property panel, for the selected item: the tool bar's keyframe
// button and the keyframe tab's add button, delete (also the Delete key) and selection by time,
// and what the player's frame asks of the keyframe tab.
#include "clipedit/ClipEditPanel.h"
#include "clipedit/KeyFramePage.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"

namespace ce {

void TClipEditPanel::btnKeyFrameClick() {
    TImageVideo* item = g_SelectVideoTimeLineItem;
    if (!item || item->m_PkeyMainData || !IsClipKind(item->MaterialType()))
        return;
    // The panel is opened for the item first, so that the new keyframe belongs to its session
    // and OK records it with the panel's other changes.
    if (!m_bIsInEditStatus || m_session.item() != item || (m_nEditType != 0 && m_nEditType != 3))
        popOption_EditClick(item);
    if (m_session.item() != item)
        return;
    m_keyFramePage->AddKeyFrameItemToLineTime(KeyFrameSource::None, 0);
    SorterViewItemSelect(EditTab::KeyFrame);
}

void TClipEditPanel::btnKeyFrame_DelClick() {
    TImageVideo* item = g_SelectVideoTimeLineItem;
    if (!item || !item->m_PkeyMainData || !IsClipKind(item->MaterialType()))
        return;
    if (!m_bIsInEditStatus || m_session.item() != item)
        popOption_EditClick(item); // the deletion is part of the item's edit, undone with it
    if (m_session.item() == item)
        m_keyFramePage->btnKeyFrame_DelClick();
}

bool TClipEditPanel::IsKeyFrameTabShown() const {
    return m_bIsInEditStatus && m_session.item() && m_currentTab == EditTab::KeyFrame &&
           !m_keyFramePage->isHidden();
}

void TClipEditPanel::KeyFrameEditedOnPlayer(TImageVideo* item) {
    if (m_bIsInEditStatus && item && item == m_session.item())
        m_keyFramePage->SendkeyFrameCode(false);
}

void TClipEditPanel::SetKeyFrameBtnState(int64_t nTime) {
    if (m_bIsInEditStatus && m_session.item() && m_session.item() == g_SelectVideoTimeLineItem)
        m_keyFramePage->SetKeyFrameBtnState(nTime);
}

} // namespace ce
