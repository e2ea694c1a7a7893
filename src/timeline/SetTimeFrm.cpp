/*
 * Lets the user edit a start and a length, or a length alone, and leaves the typed values in the
 * edits. The constructor makes only the fixed controls; SetTimeType must run before the dialog is
 * shown, as it places the labels and creates the edits. SetApplyToAllType is optional and reveals
 * the check box, which showEvent unchecks and places under the length label. The outcome is in
 * m_bRet and chkApplyToAllTag.
 */
#include "timeline/SetTimeFrm.h"

#include "timeline/TimeDialogParts.h"
#include "widgets/DialogKeys.h"
#include "widgets/RdImageButton.h"

#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

using namespace tl::dlg;

namespace {
const QString kSetTimeSection = QStringLiteral("frmSetTime");
} // namespace

TfrmSetTime::TfrmSetTime(QWidget* owner) : QDialog(owner) {
    frame(this, px(400), px(240));
    lblTitle =
        label(this, text(kSetTimeSection, QStringLiteral("lblTitle")), QPoint(px(20), px(14)), 13421772);
    lblStartTime =
        label(this, text(kSetTimeSection, QStringLiteral("lblStartTime")), QPoint(0, px(70)), 10066329);
    lblLength = label(this, text(kSetTimeSection, QStringLiteral("lblLength")), QPoint(0, px(120)), 10066329);
    // The two buttons stand symmetrically about the middle. At a width of 400 and unscaled, Cancel
    // takes 80 to 180 and OK 220 to 320.
    const int bw = px(100), bh = px(32), by = px(186);
    btnCancel = button(this, QStringLiteral("btnCancel"), text(kSetTimeSection, QStringLiteral("btnCancel")),
                       QRect(width() / 2 - px(20) - bw, by, bw, bh));
    btnOK = button(this, QStringLiteral("btnOK"), text(kSetTimeSection, QStringLiteral("btnOK")),
                   QRect(btnCancel->x() + bw + px(40), by, bw, bh));
    btnFrmClose = button(this, QStringLiteral("btnCloseApp"), QString(),
                         QRect(width() - px(34), px(8), px(24), px(24)), false);
    btnFrmClose->setToolTip(text(kSetTimeSection, QStringLiteral("btnFrmClose_Hint")));
    chkApplyToAll =
        button(this, QStringLiteral("chk_NoCheck"), QString(), QRect(0, 0, px(16), px(16)), false);
    chkApplyToAll->hide();
    lblApplyToAll = label(this, QString(), QPoint(0, 0), 10066329);
    lblApplyToAll->hide();
    // The label has no click signal of its own here, so its mouse presses come in through
    // eventFilter.
    lblApplyToAll->installEventFilter(this);
    connect(btnOK, &TRdImageButton::OnClick, this, &TfrmSetTime::btnOKClick);
    connect(btnCancel, &TRdImageButton::OnClick, this, &TfrmSetTime::btnCancelClick);
    connect(btnFrmClose, &TRdImageButton::OnClick, this, &TfrmSetTime::btnFrmCloseClick);
    connect(chkApplyToAll, &TRdImageButton::OnClick, this, &TfrmSetTime::chkApplyToAllClick);
    dlgkeys::SetDialogKeys(this, dlgkeys::Press(btnOK), dlgkeys::Press(btnCancel));
}

TfrmSetTime::~TfrmSetTime() {
    // The edits go first: they watch controls that the dialog's own teardown frees.
    delete m_StartLineTime;
    delete m_LengthTime;
}

// Meant to be called once per dialog: each call creates new edits and overwrites the pointers that
// the destructor deletes. With bOnlyLength the start edit is not made and m_StartLineTime stays
// null.
void TfrmSetTime::SetTimeType(bool bOnlyLength, int64_t nStart, int64_t nLength, int64_t nMaxLength) {
    m_bOnlyLength = bOnlyLength;
    // The edits stand right of the widest label shown: "Duration:" is wider than "Start:" in
    // English, and an edit placed by the start label alone covered the end of it.
    const int labels = bOnlyLength ? lblLength->width() : std::max(lblStartTime->width(), lblLength->width());
    // Centres label, gap and edit as one block. Unscaled, with a width of 400 and labels 60 wide,
    // left is 85 and the edit spans 155 to 315, which leaves 85 on the right as well.
    const int left = (width() - px(160) - labels - px(10)) / 2;
    const int editLeft = left + labels + px(10);
    lblStartTime->move(left, lblStartTime->y());
    lblLength->move(left, lblLength->y());
    // Centres the edit vertically on its label, so the label must already be at its final height:
    // one at y 70 that is 20 high puts the edit at y 64.
    auto build = [&](QLabel* at, int64_t value) {
        TNewDateTime* e = timeEdit(this, this, editLeft, at->y() + (at->height() - px(32)) / 2, px(160),
                                   px(32), px(16), px(12));
        e->SetTime(value);
        return e;
    };
    if (bOnlyLength) {
        // Moved before build reads the label's position, so that the length edit follows it.
        lblLength->move(left, px(100));
        lblStartTime->hide();
    } else {
        m_StartLineTime = build(lblStartTime, nStart);
        m_StartLineTime->SetEditCallBack([](qint64) {});
    }
    m_LengthTime = build(lblLength, nLength);
    // Holds a typed length at the limit. The limit itself also passes the >= test, so callbacks
    // are switched off around SetTime to keep the correction from coming back in here.
    m_LengthTime->SetEditCallBack([this](qint64 v) {
        if (m_nMaxLength > 0 && v >= m_nMaxLength) {
            m_LengthTime->SetIsCallBack(false);
            m_LengthTime->SetTime(m_nMaxLength);
            m_LengthTime->SetIsCallBack(true);
        }
    });
    m_nMaxLength = nMaxLength;
}

// Until a valid type arrives the box stays hidden and m_nApplytoAllType stays -1. The label was
// made with no text, so it needs adjustSize before showEvent centres it by its height.
void TfrmSetTime::SetApplyToAllType(int nType) {
    if (nType != 0 && nType != 1)
        return;
    lblApplyToAll->setText(text(kSetTimeSection, nType == 0 ? QStringLiteral("strApplyToAll_Image")
                                                            : QStringLiteral("strApplyToAll_Trans")));
    lblApplyToAll->adjustSize();
    chkApplyToAll->show();
    lblApplyToAll->show();
    m_nApplytoAllType = nType;
}

void TfrmSetTime::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    setCheck(false); // the box always starts unchecked
    // Placed at show time because the position hangs on lblLength, which SetTimeType moves; the
    // two setters can therefore be called in either order.
    if (chkApplyToAll->isVisible()) {
        chkApplyToAll->move(lblLength->x(), lblLength->y() + lblLength->height() + px(24));
        lblApplyToAll->move(chkApplyToAll->x() + chkApplyToAll->width() + px(4),
                            chkApplyToAll->y() + (chkApplyToAll->height() - lblApplyToAll->height()) / 2);
    }
}

void TfrmSetTime::setCheck(bool on) {
    chkApplyToAllTag = on ? 1 : 0;
    chkApplyToAll->SetPicNormal(skinPixmap(
        on ? QStringLiteral("chk_Check.png") : QStringLiteral("chk_NoCheck.png"), chkApplyToAll->size()));
}

void TfrmSetTime::chkApplyToAllClick() {
    setCheck(chkApplyToAllTag == 0);
}

// No other method of the dialog sets m_bRet; Cancel and the close button only reject.
void TfrmSetTime::btnOKClick() {
    m_bRet = true;
    accept();
}

bool TfrmSetTime::eventFilter(QObject* watched, QEvent* e) {
    if (watched == lblApplyToAll && e->type() == QEvent::MouseButtonPress)
        chkApplyToAllClick();
    return QDialog::eventFilter(watched, e);
}
