/*
 * Lays out the dialog and keeps the user's choice in m_bMovePre and m_nOffsetTime for the caller
 * to read. The constructor makes everything but the two time edits; SetTimeType creates those and
 * sets the limit, so it belongs before the dialog is shown. From then on typed times arrive in
 * editChanged and clicks on the two direction buttons in setDirection. Both edits write to the
 * same offset.
 */
#include "timeline/MoveTimeFrm.h"

#include "timeline/TimeDialogParts.h"
#include "widgets/DialogKeys.h"
#include "widgets/RdImageButton.h"

#include <QLabel>

using namespace tl::dlg;

namespace {
const QString kMoveTimeSection = QStringLiteral("frmMoveTime");
constexpr int kActive = 10066329;  // #999999
constexpr int kInactive = 4473924; // #444444
} // namespace

TfrmMoveTime::TfrmMoveTime(QWidget* owner) : QDialog(owner) {
    // Has to come before the buttons, whose places are worked out from width().
    frame(this, px(560), px(260));
    lblTitle =
        label(this, text(kMoveTimeSection, QStringLiteral("lblTitle")), QPoint(px(20), px(14)), 13421772);
    radioPre =
        button(this, QStringLiteral("rd_Check"), QString(), QRect(px(60), px(76), px(16), px(16)), false);
    radioNext =
        button(this, QStringLiteral("rd_NoCheck"), QString(), QRect(px(60), px(136), px(16), px(16)), false);
    lblPreTime =
        label(this, text(kMoveTimeSection, QStringLiteral("lblPreTime")), QPoint(px(84), px(74)), kActive);
    lblNextTime = label(this, text(kMoveTimeSection, QStringLiteral("lblNextTime")), QPoint(px(84), px(134)),
                        kInactive);
    const int bw = px(100), bh = px(32), by = px(200);
    // OK and Cancel stand as a pair about the middle. Unscaled, with a width of 560, OK starts at
    // 280 - 20 - 100 = 160 and Cancel at 160 + 100 + 40 = 300, so the pair spans 160 to 400.
    btnOK = button(this, QStringLiteral("btnOK"), text(kMoveTimeSection, QStringLiteral("btnOK")),
                   QRect(width() / 2 - px(20) - bw, by, bw, bh));
    btnCancel = button(this, QStringLiteral("btnCancel"), text(kMoveTimeSection, QStringLiteral("btnCancel")),
                       QRect(btnOK->x() + bw + px(40), by, bw, bh));
    btnFrmClose = button(this, QStringLiteral("btnCloseApp"), QString(),
                         QRect(width() - px(34), px(8), px(24), px(24)), false);
    btnFrmClose->setToolTip(text(QStringLiteral("frmMain"), QStringLiteral("btnFrmClose_Hint")));
    connect(btnOK, &TRdImageButton::OnClick, this, &TfrmMoveTime::btnOKClick);
    connect(btnCancel, &TRdImageButton::OnClick, this, &TfrmMoveTime::btnCancelClick);
    connect(btnFrmClose, &TRdImageButton::OnClick, this, &TfrmMoveTime::btnFrmCloseClick);
    connect(radioPre, &TRdImageButton::OnClick, this, &TfrmMoveTime::radioPreClick);
    connect(radioNext, &TRdImageButton::OnClick, this, &TfrmMoveTime::radioNextClick);
    dlgkeys::SetDialogKeys(this, dlgkeys::Press(btnOK), dlgkeys::Press(btnCancel));
}

TfrmMoveTime::~TfrmMoveTime() {
    // The edits go first: they watch controls that the dialog's own teardown frees.
    delete m_PreLineTime;
    delete m_NextLineTime;
}

void TfrmMoveTime::SetTimeType(int64_t nMaxLength, int64_t nStart) {
    // Lets the method be called again: the old edits are replaced, and on the first call both
    // pointers are still null.
    delete m_PreLineTime;
    delete m_NextLineTime;
    m_PreLineTime = timeEdit(this, this, px(280), px(68), px(152), px(34), px(22), px(14));
    m_NextLineTime = timeEdit(this, this, px(280), px(128), px(152), px(34), px(22), px(14));
    for (TNewDateTime* e : {m_PreLineTime, m_NextLineTime}) {
        // Filled in before the callback is attached, so the start time does not pass through
        // editChanged while m_nMaxLength still holds the old limit.
        e->SetTime(nStart);
        e->SetEditCallBack([this, e](qint64 v) { editChanged(e, v); });
    }
    m_nMaxLength = nMaxLength;
    // Comes last because it enables and colours the edits just made; it also puts the choice back
    // to the earlier direction.
    setDirection(true);
}

void TfrmMoveTime::editChanged(TNewDateTime* edit, int64_t value) {
    // With a limit of 5000, 4000 is taken as typed and 7000 is put back to 5000. A limit of 0 or
    // less accepts no entry: whatever is typed returns to the limit.
    if (m_nMaxLength > 0 && value < m_nMaxLength) {
        m_nOffsetTime = value;
        return;
    }
    // Held at the longest distance there is (the callback is off while it is set back).
    edit->SetIsCallBack(false);
    edit->SetTime(m_nMaxLength);
    edit->SetIsCallBack(true);
    m_nOffsetTime = m_nMaxLength;
}

// Brings the pictures, edits and labels in line with the direction, so exactly one side looks
// active and can be typed in. The offset already entered is kept.
void TfrmMoveTime::setDirection(bool pre) {
    m_bMovePre = pre;
    const QSize s = radioPre->size();
    auto pic = [&](bool on) {
        return skinPixmap(on ? QStringLiteral("rd_Check.png") : QStringLiteral("rd_NoCheck.png"), s);
    };
    radioPre->SetPicNormal(pic(pre));
    radioNext->SetPicNormal(pic(!pre));
    // The edits do not exist until SetTimeType has run, yet the direction buttons are connected
    // from the start.
    if (m_PreLineTime && m_NextLineTime) {
        m_PreLineTime->SetEnabled(pre);
        m_NextLineTime->SetEnabled(!pre);
        m_PreLineTime->SetSplitColor(QColor(pre ? 0xCC : 0x44, pre ? 0xCC : 0x44, pre ? 0xCC : 0x44));
        m_NextLineTime->SetSplitColor(QColor(pre ? 0x44 : 0xCC, pre ? 0x44 : 0xCC, pre ? 0x44 : 0xCC));
    }
    // The colour number holds red in its lowest byte while the style sheet wants it first, so the
    // outer bytes are swapped: 255 becomes ff0000. The padding keeps leading zeros, so 0xFF0000
    // gives 0000ff and not just ff.
    auto colour = [](QLabel* l, int c) {
        l->setStyleSheet(QStringLiteral("color: #%1; background: transparent")
                             .arg(QString::number(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF), 16)
                                      .rightJustified(6, u'0')));
    };
    colour(lblPreTime, pre ? kActive : kInactive);
    colour(lblNextTime, pre ? kInactive : kActive);
}
