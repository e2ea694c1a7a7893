/*
 * Builds the controls for reverse play, quarter turns, flips and the background, and keeps their
 * look in step with the edited item. load() copies the item's state into members and decides which
 * rows show; layoutRows() then places the visible ones, so it has to run after load(). Clicks go
 * the other way: a flip or background handler updates the members and check marks, then hands the
 * result to the session through SetClipFlip or SetClipBackground. Quarter turns go through the
 * rotation slider instead. The constructor gives the dialog hooks and the reverse converter
 * working defaults.
 */
#include "clipedit/VideoPageRows.h"

#include "clipedit/ClipEditSession.h"
#include "clipedit/ClipVideoRules.h"
#include "clipedit/ReverseConvertFrm.h"
#include "clipedit/RowSkin.h"
#include "clipedit/SliderRow.h"
#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "widgets/PictureUtils.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace ce {
namespace {

constexpr const char* kButtonStyle = "QPushButton{color:#D0D3DA;background:#2B2B2B;border:1px solid "
                                     "#2B2B2B;border-radius:3px;padding:2px 8px;}"
                                     "QPushButton:checked{border-color:#FF5819;}";

// Red sits in the low byte and blue in the third: 0x1958FF gives red 255, green 88, blue 25.
// Higher bits are ignored.
QColor fromTColor(int c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
// Inverse of fromTColor; the alpha of the colour is dropped.
int toTColor(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// Checkable buttons are not put in an exclusive group, so Qt toggles just the one clicked and the
// handlers must set the check marks of its neighbours themselves.
QPushButton* button(QWidget* parent, const char* name, bool checkable) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(checkable);
    b->setStyleSheet(QString::fromLatin1(kButtonStyle));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

VideoPageRows::VideoPageRows(ClipEditSession& session, SliderRow* rotation,
                             std::function<QString(const char*)> text, QWidget* page)
    : QWidget(page), m_session(session), m_rotation(rotation), m_text(std::move(text)) {
    setObjectName(QStringLiteral("pnVideoPageRows"));
    lblReversePlay = tip("lblReversePlay");
    btnReversePlay = new QCheckBox(this);
    btnReversePlay->setObjectName(QStringLiteral("btnReversePlay"));
    btnReversePlay->setFocusPolicy(Qt::NoFocus);
    // The box shows the reverse state; a click asks for it (a failed copy leaves it off).
    connect(btnReversePlay, &QCheckBox::clicked, this, [this] { btnReversePlayClick(); });

    lblFlipTip = tip("lblFlipTip");
    btnRotateLeft = button(this, "btnRotateLeft", false);
    btnRotateRight = button(this, "btnRotateRight", false);
    btnHFlip = button(this, "btnHFlip", true);
    btnVFlip = button(this, "btnVFlip", true);
    connect(btnRotateLeft, &QPushButton::clicked, this, [this] { btnRotateLeftClick(true); });
    connect(btnRotateRight, &QPushButton::clicked, this, [this] { btnRotateLeftClick(false); });
    connect(btnHFlip, &QPushButton::clicked, this, [this] { btnHFlipClick(true); });
    connect(btnVFlip, &QPushButton::clicked, this, [this] { btnHFlipClick(false); });

    lblBkTypeTip = tip("lblBkTypeTip");
    rdBKColor = button(this, "rdBKColor", true);
    spBKColor = button(this, "spBKColor", false);
    spBKColor->setFixedSize(ScaleByDpi(24), ScaleByDpi(24));
    rdBKGAUSS = button(this, "rdBKGAUSS", true);
    rdBKImage = button(this, "rdBKImage", true);
    imgBKImage = new QLabel(this);
    imgBKImage->setObjectName(QStringLiteral("imgBKImage"));
    imgBKImage->setFixedSize(ScaleByDpi(40), ScaleByDpi(28));
    imgBKImage->setAlignment(Qt::AlignCenter);
    imgBKImage->setStyleSheet(QStringLiteral("border:1px solid #2B2B2B;"));
    connect(rdBKColor, &QPushButton::clicked, this, [this] { rdBKColorClick(true); });
    connect(spBKColor, &QPushButton::clicked, this, [this] { rdBKColorClick(true); });
    connect(rdBKGAUSS, &QPushButton::clicked, this, [this] { rdBKGAUSSClick(); });
    connect(rdBKImage, &QPushButton::clicked, this, [this] { rdBKImageClick(); });

    // The reference is written only after an accepted dialog, which Qt tells apart from a
    // cancelled one by a valid colour. window() is evaluated at the click, so the dialog's parent
    // is the window the page is in by then.
    chooseColour = [this](QColor& c) {
        const QColor chosen = QColorDialog::getColor(c, window());
        if (!chosen.isValid())
            return false;
        c = chosen;
        return true;
    };
    choosePicture = [this] {
        QString filter;
        ReadIniString(g_strLangFile, QStringLiteral("msgMain"), QStringLiteral("strImageFilter"), filter,
                      QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.webp)"));
        return QFileDialog::getOpenFileName(window(), QString(), QString(), filter);
    };
    reverse.convert = [this](const QString& source, const QString& output) {
        return RunReverseConversion(source, output, window());
    };
}

// The key serves as object name and as the "langKey" property. layoutRows() walks m_tips and looks
// each caption up again by that property, so a label gets no text until the first layout.
QLabel* VideoPageRows::tip(const char* key) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(key));
    l->setProperty("langKey", QString::fromLatin1(key));
    l->setStyleSheet(QStringLiteral("color:#C5C9D2;"));
    m_tips << l;
    return l;
}

void VideoPageRows::load() {
    TImageVideo* item = m_session.item();
    if (!item)
        return;
    const TVideoEditInfo* e = item->VideoEditInfo();
    const bool music = m_session.musicItem();
    const bool picture = item->VideoItemInfo().bImage != 0;
    const bool main = m_session.rowType() == Material_TYPE_VIDEO;
    const bool overVideo = m_session.editType() == 3; // a picture over the video plays forwards only
    // setChecked() does not emit clicked(), so filling the controls here never runs their handlers
    // or changes the item.
    btnReversePlay->setChecked(e->bReversePlay != 0);
    // These g_ names are members of this class, not globals. They hold the flip state that
    // btnHFlipClick() toggles and resetPage() tests, so they must be refreshed for each item.
    g_bEditHFlip = e->bHFlip != 0;
    g_bEditVFlip = e->bVFlip != 0;
    btnHFlip->setChecked(g_bEditHFlip);
    btnVFlip->setChecked(g_bEditVFlip);
    // Stored kinds outside 0 to 2 go to the nearest bound, so 5 is shown as the picture kind.
    m_bkType = std::clamp(int(e->nBkType), 0, 2);
    // The colour has to be set before SetVideoBkType(), which paints the swatch from m_bkColour.
    m_bkColour = fromTColor(e->nBkColor);
    g_strEditBKImage = e->strBKImage;
    SetVideoBkType(m_bkType);
    SetVideoBkImage(g_strEditBKImage);
    for (QWidget* w : std::initializer_list<QWidget*>{lblReversePlay, btnReversePlay})
        w->setVisible(!music && !picture && !overVideo);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblFlipTip, btnRotateLeft, btnRotateRight, btnHFlip, btnVFlip})
        w->setVisible(!music);
    // The background row needs a main-track item that is not music; on other rows it stays hidden
    // and resetPage() leaves the background alone.
    for (QWidget* w : std::initializer_list<QWidget*>{lblBkTypeTip, rdBKColor, spBKColor, rdBKGAUSS,
                                                      rdBKImage, imgBKImage})
        w->setVisible(main && !music);
    setVisible(!music);
}

// Captions are set first because the row heights and control widths below come from the resulting
// size hints. Calling it again picks up changed texts and visibility.
int VideoPageRows::layoutRows(int top) {
    for (QLabel* l : m_tips) {
        l->setText(m_text(l->property("langKey").toString().toLatin1().constData()));
        l->adjustSize();
    }
    btnReversePlay->setText(QString());
    btnRotateLeft->setText(m_text("btnRotateLeft"));
    btnRotateRight->setText(m_text("btnRotateRight"));
    btnHFlip->setText(m_text("btnHFlip"));
    btnVFlip->setText(m_text("btnVFlip"));
    rdBKColor->setText(m_text("lblBKColor"));
    rdBKGAUSS->setText(m_text("lblBKGAUSS"));
    rdBKImage->setText(m_text("lblBKImage"));
    for (QPushButton* b :
         {btnRotateLeft, btnRotateRight, btnHFlip, btnVFlip, rdBKColor, rdBKGAUSS, rdBKImage})
        b->adjustSize();
    // The turn and flip buttons show their skin pictures; their names become their hints.
    const QSize turnSize(ScaleByDpi(32), ScaleByDpi(32));
    SkinRowButton(btnRotateLeft, QStringLiteral("btnRotateLeft"), turnSize);
    SkinRowButton(btnRotateRight, QStringLiteral("btnRotateRight"), turnSize);
    SkinRowButton(btnHFlip, QStringLiteral("btnHFlip"), turnSize);
    SkinRowButton(btnVFlip, QStringLiteral("btnVFlip"), turnSize);
    SkinRowCheckBox(btnReversePlay);
    const int left = ScaleByDpi(30), controls = ScaleByDpi(110), gap = ScaleByDpi(8);
    int y = ScaleByDpi(8);
    auto row = [&](QLabel* label, std::initializer_list<QWidget*> ws) {
        // isVisibleTo() asks whether the label would show if this widget did, so rows are laid out
        // correctly even while the page itself is hidden.
        if (!label->isVisibleTo(this))
            return;
        int h = label->height();
        for (QWidget* w : ws)
            h = std::max(h, w->sizeHint().height());
        label->move(left, y + (h - label->height()) / 2);
        int x = controls;
        for (QWidget* w : ws) {
            // The size hint is clamped to the minimum and maximum size. For the swatch and the
            // picture preview both are the same fixed size, so they keep it whatever their hint
            // says.
            w->resize(w->sizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize()));
            w->move(x, y + (h - w->height()) / 2);
            x += w->width() + gap;
        }
        y += h + ScaleByDpi(22);
    };
    row(lblReversePlay, {btnReversePlay});
    row(lblFlipTip, {btnRotateLeft, btnRotateRight, btnHFlip, btnVFlip});
    row(lblBkTypeTip, {rdBKColor, spBKColor, rdBKGAUSS, rdBKImage, imgBKImage});
    // Each placed row adds at least its 22-unit gap to y, so an unchanged y means that every row
    // was skipped.
    if (y == ScaleByDpi(8))
        return top; // no row of this page for the item (music)
    const int w = parentWidget() ? parentWidget()->width() : width();
    setGeometry(0, top, w, y);
    return top + y;
}

// The wanted state is the opposite of the item's, not the check box's, which Qt has already
// toggled. SetReversePlay() returns the state that really holds, and the box is put back to that.
void VideoPageRows::btnReversePlayClick() {
    const bool want = !(m_session.item() && m_session.item()->VideoEditInfo()->bReversePlay != 0);
    const bool now = SetReversePlay(m_session, want, reverse);
    btnReversePlay->setChecked(now);
}

// Does nothing without an item or a rotation slider. The button only moves the slider; the item is
// changed by what the slider does with its new position.
void VideoPageRows::btnRotateLeftClick(bool left) {
    if (!m_session.item() || !m_rotation)
        return;
    // The slider's apply step turns the picture and keeps the angle.
    m_rotation->setPosition(QuarterTurn(m_rotation->position(), left));
}

// Toggles one flag and leaves the other, then sends both, since SetClipFlip() takes the complete
// flip state. With horizontal already on, a vertical click sends true, true.
void VideoPageRows::btnHFlipClick(bool horizontal) {
    (horizontal ? g_bEditHFlip : g_bEditVFlip) = !(horizontal ? g_bEditHFlip : g_bEditVFlip);
    btnHFlip->setChecked(g_bEditHFlip);
    btnVFlip->setChecked(g_bEditVFlip);
    SetClipFlip(m_session, g_bEditHFlip, g_bEditVFlip);
}

void VideoPageRows::resetPage() {
    TImageVideo* item = m_session.item();
    if (!item || m_session.musicItem())
        return;
    // The click handler is a toggle, so it may run only when the item is reversed; otherwise a
    // reset would turn reverse play on.
    if (item->VideoEditInfo()->bReversePlay)
        btnReversePlayClick();
    if (g_bEditHFlip || g_bEditVFlip) {
        g_bEditHFlip = g_bEditVFlip = false;
        btnHFlip->setChecked(false);
        btnVFlip->setChecked(false);
        SetClipFlip(m_session, false, false);
    }
    // Only a main-track picture has a background of its own (the row is hidden otherwise).
    if (m_session.rowType() == Material_TYPE_VIDEO) {
        // Black is stored first because rdBKColorClick() applies m_bkColour; passing false keeps
        // it from opening the colour dialog when the kind is already colour.
        m_bkColour = Qt::black;
        rdBKColorClick(false);
    }
}

// Updates only the controls and m_bkType; the caller applies the background to the clip. Kinds
// other than 1 and 2 count as colour, and the swatch gets its highlighted border only for that
// kind.
void VideoPageRows::SetVideoBkType(int nType) {
    m_bkType = nType == 1 || nType == 2 ? nType : 0;
    rdBKColor->setChecked(m_bkType == 0);
    rdBKGAUSS->setChecked(m_bkType == 1);
    rdBKImage->setChecked(m_bkType == 2);
    spBKColor->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;border:2px solid %2;}")
            .arg(m_bkColour.name(), m_bkType == 0 ? QStringLiteral("#FF5819") : QStringLiteral("#2B2B2B")));
}

// An empty or vanished file clears the preview but leaves g_strEditBKImage as it is. The picture
// is fitted 4 pixels smaller than the label each way, leaving room for its border.
void VideoPageRows::SetVideoBkImage(const QString& file) {
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        imgBKImage->clear();
        return;
    }
    const QImage fitted = LoadFittedGPBitmap(file, imgBKImage->width() - 4, imgBKImage->height() - 4, false);
    imgBKImage->setPixmap(QPixmap::fromImage(fitted));
}

// Coming from blur or picture, the first click only switches back to the remembered m_bkColour;
// the dialog opens when colour is already the kind.
void VideoPageRows::rdBKColorClick(bool bAsk) {
    if (m_bkType == 0 && bAsk) {
        QColor c = m_bkColour;
        if (!chooseColour || !chooseColour(c))
            return; // a cancelled dialog changes nothing
        m_bkColour = c;
    }
    SetVideoBkType(0);
    SetClipBackground(m_session, 0, toTColor(m_bkColour), QString());
}

// The clip gets no colour or file for this kind, but m_bkColour and g_strEditBKImage stay, so
// switching back needs no new choice.
void VideoPageRows::rdBKGAUSSClick() {
    SetVideoBkType(1);
    SetClipBackground(m_session, 1, 0, QString());
}

// Asks for a file when none is remembered, when it no longer exists, or when picture is already
// the kind. Otherwise the remembered file is applied at once.
void VideoPageRows::rdBKImageClick() {
    if (g_strEditBKImage.isEmpty() || !QFileInfo::exists(g_strEditBKImage) || m_bkType == 2) {
        const QString file = choosePicture ? choosePicture() : QString();
        if (file.isEmpty()) {
            SetVideoBkImage(g_strEditBKImage);
            // Qt has already toggled the clicked button, so the check marks are set again from the
            // unchanged kind.
            SetVideoBkType(m_bkType); // the kind stays
            return;
        }
        g_strEditBKImage = file;
    }
    SetVideoBkImage(g_strEditBKImage);
    SetVideoBkType(2);
    SetClipBackground(m_session, 2, 0, g_strEditBKImage);
}

} // namespace ce
