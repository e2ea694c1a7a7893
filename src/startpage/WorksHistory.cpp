/*
 * Builds one row of the works list: check box, cover, name, creation time, duration and the action
 * buttons. InitData() has to come first, as it stores the history entry and the callbacks and then
 * creates the controls that SetWorkName() and SetChecked() work on. Clicks go out through the
 * callbacks with the history entry as their argument; the row itself changes only its check state
 * and the name it shows.
 */
#include "startpage/WorksHistory.h"

#include "core/DpiScale.h"
#include "startpage/ImageHistory.h"
#include "widgets/FormSupport.h"
#include "widgets/RdImageButton.h"

#include <QFileInfo>
#include <QLabel>

namespace {
QPixmap picture(const QString& name) {
    return QPixmap::fromImage(SkinImage(QStringLiteral("StartGuide/2.9.0.0/") + name));
}
TRdImageButton* rowButton(QWidget* parent, const char* name, const QString& file) {
    auto* b = new TRdImageButton(parent);
    b->setObjectName(QLatin1String(name));
    b->resize(ScaleByDpi(24), ScaleByDpi(24));
    b->SetCenter(true);
    b->SetPicNormal(picture(file));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
QLabel* rowLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    QFont f = YaHeiFont(ScaleByDpi(13));
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    return l;
}
} // namespace

TWorkHistory::TWorkHistory(QWidget* owner) : QWidget(owner) {
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("TWorkHistory{background:#0A0D0F;}"));
}

// Gives the width the name may take, at most 75 scaled pixels, and reports whether the text must
// be shortened. With a limit of 75, a text of 60 keeps its 60, while 120 is cut to 75. A text of
// exactly 75 already counts as elided. The elided pointer may be null.
int TWorkHistory::NameWidth(int textWidth, double dpi, bool* elided) {
    const int limit = ScaleByDpi(75, dpi);
    if (elided)
        *elided = textWidth >= limit;
    return std::min(textWidth, limit);
}

// Call it once per row, since each call builds a new set of controls. history must not be null and
// has to outlive the row, because clicks hand it on later. The callbacks are stored before
// BuildControls(), which copies them into the button handlers.
void TWorkHistory::InitData(TImageHistory* history, TCallBack checkAll, TCallBack changeName,
                            TCallBack deleteCb, TCallBack open, TCallBack copy) {
    m_history = history;
    resize(history->width(), ScaleByDpi(60));
    m_CBCheckAll = std::move(checkAll);
    m_CBChangeName = std::move(changeName);
    m_CBDelete = std::move(deleteCb);
    m_CBOpen = std::move(open);
    m_CBcopy = std::move(copy);
    BuildControls();
}

// Places the controls from left to right, each one measured from its neighbour. QRect::right() is
// the last pixel inside, hence the + 1: at scale 1 the check box covers 20 to 43, so the cover
// starts at 43 + 1 + 20 = 64.
void TWorkHistory::BuildControls() {
    const int S20 = ScaleByDpi(20);
    cbCheckAll = rowButton(this, "cbCheckAll", QStringLiteral("cb1.png"));
    cbCheckAll->move(S20, ScaleByDpi(18));
    SetCheckPicture();
    connect(cbCheckAll, &TRdImageButton::OnClick, this, [this] {
        // The state flips before the callback runs, so the callback already finds the new one.
        CheckBoxClick();
        if (m_CBCheckAll)
            m_CBCheckAll(m_history);
    });
    lblCover = new QLabel(this);
    lblCover->setObjectName(QStringLiteral("lblCover"));
    lblCover->setGeometry(cbCheckAll->geometry().right() + 1 + S20, 0, ScaleByDpi(60), ScaleByDpi(60));
    lblCover->setAlignment(Qt::AlignCenter);
    const QString cover = m_history->strCoverPath();
    // Without a cover file the label stays empty but keeps its place, so the columns still line
    // up.
    if (QFileInfo(cover).isFile())
        lblCover->setPixmap(
            QPixmap(cover).scaled(lblCover->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const int top = cbCheckAll->y();
    btnOpen = rowButton(this, "btnOpen", QStringLiteral("btn_open.png"));
    btnOpen->move(lblCover->geometry().right() + 1 + ScaleByDpi(66), top);
    panelName = new QWidget(this);
    panelName->setObjectName(QStringLiteral("panelName"));
    panelName->setGeometry(btnOpen->geometry().right() + 1 + ScaleByDpi(66), top - ScaleByDpi(1),
                           ScaleByDpi(75), ScaleByDpi(22));
    lblName = rowLabel(panelName, "lblName");
    lblName->setGeometry(0, 0, panelName->width(), ScaleByDpi(22));
    btnChangeName = rowButton(this, "btnChangeName", QStringLiteral("btn_change.png"));
    btnChangeName->move(panelName->geometry().right() + 1 + ScaleByDpi(6), top);
    lblCreateTime = rowLabel(this, "lblCreateTime");
    // Counted from the full name width plus the gap of 6 (75 + 6 = 81), not from the rename
    // button. SetWorkName() moves that button with the name, while the time column stays where it
    // is in the row.
    lblCreateTime->setGeometry(panelName->x() + ScaleByDpi(81) + btnChangeName->width() + ScaleByDpi(50),
                               panelName->y(), ScaleByDpi(127), ScaleByDpi(22));
    lblCreateTime->setText(m_history->strDisplayDate + QStringLiteral(" ") + m_history->strDisplayTime);
    lblDuration = rowLabel(this, "lblDuration");
    lblDuration->setGeometry(lblCreateTime->geometry().right() + 1 + ScaleByDpi(50), panelName->y(),
                             ScaleByDpi(60), ScaleByDpi(22));
    lblDuration->setText(m_history->strDisPlayProjectTime);
    btnCopy = rowButton(this, "btnCopy", QStringLiteral("btn_copy.png"));
    btnCopy->move(lblDuration->geometry().right() + 1 + ScaleByDpi(40), top);
    btnDelete = rowButton(this, "btnDelete", QStringLiteral("btn_delete.png"));
    btnDelete->move(btnCopy->geometry().right() + 1 + ScaleByDpi(50), top);
    // Each handler keeps its own copy of the callback, so changing the member afterwards does not
    // affect the button. An empty callback makes the click do nothing.
    auto bind = [this](TRdImageButton* b, const TCallBack& cb) {
        connect(b, &TRdImageButton::OnClick, this, [this, cb] {
            if (cb)
                cb(m_history);
        });
    };
    bind(btnOpen, m_CBOpen);
    bind(btnChangeName, m_CBChangeName);
    bind(btnCopy, m_CBcopy);
    bind(btnDelete, m_CBDelete);
}

// Measures the name in the label's own font, then fits panel, label and rename button to it. At
// scale 1 the panel starts at 280, so a name 50 wide puts the button at 280 + 50 + 6 = 336. A name
// that is too long ends in an ellipsis, and the tooltip holds the full text.
void TWorkHistory::SetWorkName(const QString& value) {
    FstrWorkName = value;
    bool elided = false;
    const int w = NameWidth(lblName->fontMetrics().horizontalAdvance(value), g_fDPI, &elided);
    panelName->resize(w, panelName->height());
    lblName->resize(w, lblName->height());
    lblName->setText(elided ? lblName->fontMetrics().elidedText(value, Qt::ElideRight, w) : value);
    lblName->setToolTip(value);
    btnChangeName->move(panelName->geometry().right() + 1 + ScaleByDpi(6), btnChangeName->y());
    btnChangeName->show();
}

void TWorkHistory::SetCheckPicture() {
    cbCheckAll->SetPicNormal(picture(m_checked ? QStringLiteral("cb2.png") : QStringLiteral("cb1.png")));
}

// Only flips the state and the picture; the callback is called by the click handler in
// BuildControls().
void TWorkHistory::CheckBoxClick() {
    m_checked = !m_checked;
    SetCheckPicture();
}

// Sets the state without calling the check callback, so code that updates rows from that callback
// does not trigger it again.
void TWorkHistory::SetChecked(bool value) {
    m_checked = value;
    SetCheckPicture();
}
