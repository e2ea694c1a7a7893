#include "clipedit/OtherMaterialRows.h"

#include "clipedit/PageParts.h"
#include "clipedit/ScopedFlag.h"
#include "clipedit/SliderRow.h"
#include "core/DpiScale.h"
#include "core/Log.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineRow.h"
#include "widgets/DateTime2009.h"

#include <QLabel>
#include <QSlider>

namespace ce {
namespace {

constexpr int64_t kTenth = 100000; // µs per slider step

} // namespace

OtherMaterialRows::OtherMaterialRows(QWidget* panel, TNewDateTime* start, TNewDateTime* length, Hooks hooks)
    : QObject(panel), m_hooks(std::move(hooks)), m_panel(panel), m_start(start), m_length(length) {
    lblTransDurationTip = pageTip(panel, "lblTransDurationTip", "#9AA0AA");
    m_duration = new SliderRow(Member::TransDuration, panel);
    lblTransDurationTip->hide();
    m_duration->hide();
    connect(m_duration, &SliderRow::applied, this, &OtherMaterialRows::tbTransDurationChange);
    m_start->SetEditCallBack([this](qint64 ms) { OnMaterialStartTimeChange(ms); });
    m_length->SetEditCallBack([this](qint64 ms) { OnMaterialDurationChange(ms); });
    m_start->SetIsCallBack(true);
    m_length->SetIsCallBack(true);
}

TImageVideo* OtherMaterialRows::transition() const {
    return m_item && m_item->MaterialType() == Material_TYPE_TRANS ? m_item : nullptr;
}

void OtherMaterialRows::open(TImageVideo* item) {
    ScopedFlag filling(m_filling);
    m_item = item;
    const bool trans = transition() != nullptr;
    auto* startTip = m_panel->findChild<QLabel*>(QStringLiteral("lbl_StartTimeTips"));
    auto* lengthTip = m_panel->findChild<QLabel*>(QStringLiteral("lbl_DurationTimeTips"));
    for (QLabel* tip : {startTip, lengthTip})
        if (tip)
            tip->setVisible(!trans);
    m_start->SetVisible(!trans);
    m_length->SetVisible(!trans);
    lblTransDurationTip->setVisible(trans);
    m_duration->setVisible(trans);
    if (!trans) {
        m_start->SetEnabled(item != nullptr);
        m_length->SetEnabled(item != nullptr);
        showTimes();
        return;
    }
    m_duration->loadPictures();
    readWords();
    if (startTip)
        lblTransDurationTip->move(startTip->pos());
    m_duration->move(ScaleByDpi(120),
                     lblTransDurationTip->y() + (lblTransDurationTip->height() - m_duration->height()) / 2);
    // The longest transition the clips on both sides allow, in tenths; at least one tenth.
    m_durationAtOpen = item->Duration();
    const int max = int(std::max<int64_t>(1, item->GetMaxTransDuration() / kTenth));
    m_duration->trackBar()->setMaximum(max);
    m_duration->setPosition(int(std::clamp<int64_t>(m_durationAtOpen / kTenth, 1, max)));
}

void OtherMaterialRows::readWords() {
    lblTransDurationTip->setText(m_hooks.text ? m_hooks.text("lblTransDurationTip")
                                              : QStringLiteral("lblTransDurationTip"));
    lblTransDurationTip->adjustSize();
}

void OtherMaterialRows::showTransDuration(TImageVideo* trans) {
    // Compared before anything is read: the item edited may be gone from the timeline by now.
    if (!trans || trans != m_item || !transition())
        return;
    ScopedFlag filling(m_filling);
    // The change came from the timeline and is its own undo step: OK and Cancel start from it,
    // and the slider reaches as far as the clips now allow.
    m_durationAtOpen = trans->Duration();
    const int max = int(std::max<int64_t>(1, trans->GetMaxTransDuration() / kTenth));
    m_duration->trackBar()->setMaximum(max);
    m_duration->setPosition(int(std::clamp<int64_t>(m_durationAtOpen / kTenth, 1, max)));
}

void OtherMaterialRows::tbTransDurationChange(int position) {
    TImageVideo* trans = transition();
    tl::TimelineEditor* editor = m_hooks.editor ? m_hooks.editor() : nullptr;
    if (m_filling || !trans || !editor)
        return;
    // The transition takes the length at once, within the panel's live step that OK records.
    editor->LiveTransDuration(trans, position * kTenth);
}

void OtherMaterialRows::commit() {
    TImageVideo* trans = transition();
    m_item = nullptr;
    tl::TimelineEditor* editor = m_hooks.editor ? m_hooks.editor() : nullptr;
    if (!trans || !editor || !editor->LiveStepHolds(trans->imgTransParent()))
        return;
    // Moved and moved back: the step goes without a trace, the redo steps stay.
    if (trans->Duration() == m_durationAtOpen)
        editor->CancelLiveStep();
    else
        editor->CloseLiveStep();
}

void OtherMaterialRows::cancel() {
    TImageVideo* trans = transition();
    m_item = nullptr;
    tl::TimelineEditor* editor = m_hooks.editor ? m_hooks.editor() : nullptr;
    if (trans && editor && editor->LiveStepHolds(trans->imgTransParent()))
        editor->CancelLiveStep();
}

void OtherMaterialRows::showTimes() {
    if (!m_item)
        return;
    ScopedFlag filling(m_filling);
    const TVideoItem& v = m_item->VideoItemInfo();
    m_start->SetTime(v.nStartTimeLine / 1000);
    m_length->SetTime((v.nEndTimeLine - v.nStartTimeLine) / 1000);
}

void OtherMaterialRows::OnMaterialStartTimeChange(qint64 ms) {
    tl::TimelineEditor* editor = m_hooks.editor ? m_hooks.editor() : nullptr;
    if (m_filling || !m_item || transition() || !editor || !m_item->TimeLineItem())
        return;
    // The item keeps its length; the editor moves it when the place on its row is free.
    editor->MoveItem(m_item, m_item->TimeLineItem(), std::max<qint64>(0, ms) * 1000);
}

void OtherMaterialRows::OnMaterialDurationChange(qint64 ms) {
    tl::TimelineEditor* editor = m_hooks.editor ? m_hooks.editor() : nullptr;
    if (m_filling || !m_item || transition() || !editor || ms <= 0)
        return;
    WriteLog(QStringLiteral("接收到持续时间变化 == %1").arg(ms));
    editor->TrimItem(m_item, false, m_item->VideoItemInfo().nStartTimeLine + ms * 1000);
}

} // namespace ce
