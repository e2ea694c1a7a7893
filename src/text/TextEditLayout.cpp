// The text panel's layout: the tab strip, the buttons, the memo and the rows of the style tab.
#include "text/TextEditPanel.h"

#include "core/DpiScale.h"
#include "core/Log.h"
#include "text/TextEditPanelParts.h"
#include "text/TextEffectTile.h"
#include "text/TextStyleFields.h"
#include "textctrl/TextRender.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "widgets/MySpinEdit.h"
#include "widgets/PictureUtils.h"
#include "widgets/PropertyPanelParts.h"
#include "widgets/RdImageButton.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <cmath>

#include <QEvent>

namespace tx {

using namespace panel;

// Called at each opening. The folder last loaded is kept in m_picturesDir, so the pictures are
// read again only after g_strImagesDir has changed.
void TTextEditPanel::loadPictures() {
    if (m_picturesDir == g_strImagesDir)
        return;
    m_picturesDir = g_strImagesDir;
    auto states = [](TRdImageButton* b, const QString& stem) {
        setPictures(b, stem + QStringLiteral("Normal.png"), stem + QStringLiteral("On.png"),
                    stem + QStringLiteral("Down.png"));
    };
    states(btnEditText_OK, QStringLiteral("btnOK_"));
    states(btnEditText_Cancel, QStringLiteral("btnCancel_"));
    // Reset shares Cancel's pictures; only the caption set in layoutFrame tells the two apart.
    states(btnEditText_Reset, QStringLiteral("btnCancel_"));
    m_fields->LoadPictures();
}

void TTextEditPanel::InitTextEditUIPosition() {
    // The width follows the viewport, never below 1. The old height stays until the rows are
    // placed, and the last resize below sets the new one.
    m_content->resize(std::max(1, sbTextOption->viewport()->width()), m_content->height());
    const int w = m_content->width();
    pnListText->setGeometry(0, 0, w, s(210));
    lblTextTip->setText(text("lblTextTip"));
    lblTextTip->adjustSize();
    lblTextTip->move(s(30), s(30));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 here and below. With a
    // scale of 1 and w = 400 the memo is 400 - 60 - 16 = 324 wide, from x 46 to 370; a narrow
    // panel still gets 60.
    mmText->setGeometry(s(46), lblTextTip->geometry().bottom() + 1 + s(18),
                        std::max(s(60), w - s(60) - s(16)), 125);
    spmmTextBK->setGeometry(mmText->x() - s(16), mmText->y() - s(16), mmText->width() + s(18) + s(14),
                            mmText->height() + s(18) + s(14));
    mmText->raise();
    lblNoWindows->move(mmText->x(), spmmTextBK->geometry().bottom() + 1 + s(4));
    pnTextParam->move(0, pnListText->geometry().bottom() + 1 + s(30));
    pnTextParam->resize(w, pnTextParam->height());

    // PlaceRows returns where the rows end, and that gives pnTextParam its height, with 10 to
    // spare.
    const int bottom = m_fields->PlaceRows(lblTextTip->x(), s(106), 10, w);
    pnTextParam->resize(w, bottom + 10);
    sbTextEffect->setGeometry(30, pnTextParam->y(), std::max(1, w - 30), pnListText->height());
    // The style rows and the effect list start at the same y, so the tab in use decides which of
    // them ends the scrolled content.
    const QWidget* last = m_effectTab ? sbTextEffect : pnTextParam;
    m_content->resize(w, last->geometry().bottom() + 1 + s(10));
    // The list was just cut back to the text box's height, which holds two rows of tiles: it grows
    // again to hold all of them, or the last row (a language switch lays the panel out anew) is lost.
    ReposTextEffectList();
}

// Captions are set before anything is measured, and InitTextEditUIPosition comes last because it
// takes its width from the viewport of the scroll area sized here.
void TTextEditPanel::layoutFrame() {
    const int stripH = s(34);
    int x = s(30);
    for (QLabel* l : {lblEditText_TabStyle, lblEditText_TabEffect}) {
        l->setText(l == lblEditText_TabStyle ? text("btnEditText_TabStyle") : text("btnEditText_TabEffect"));
        l->adjustSize();
        l->setGeometry(x, 0, l->width() + s(8), s(32));
        // The width already includes the s(8) added above: at a scale of 1 a caption 40 wide gets
        // a label of 48, and the next label starts at 30 + 48 + 24 = 102.
        x += l->width() + s(24);
    }
    QLabel* current = m_effectTab ? lblEditText_TabEffect : lblEditText_TabStyle;
    for (QLabel* l : {lblEditText_TabStyle, lblEditText_TabEffect})
        l->setStyleSheet(l == current ? QStringLiteral("color:#FFFFFF;") : QStringLiteral("color:#9AA0AA;"));
    img_SelectLine->setGeometry(current->x() + 2, current->geometry().bottom() - 1, current->width() - 4, 2);
    pnEditText->setGeometry(0, stripH, width(), std::max(0, height() - stripH));
    const int buttonsH = btnEditText_Reset->height() + s(20);
    sbTextOption->setGeometry(0, 0, pnEditText->width(), std::max(0, pnEditText->height() - buttonsH));
    // The buttons are placed from right to left, each from the x of the one before, so Reset must
    // be moved first.
    btnEditText_Reset->move(pnEditText->width() - btnEditText_Reset->width() - s(30),
                            pnEditText->height() - btnEditText_Reset->height() - s(10));
    btnEditText_Cancel->move(btnEditText_Reset->x() - btnEditText_Cancel->width() - s(10),
                             btnEditText_Reset->y());
    btnEditText_OK->move(btnEditText_Cancel->x() - btnEditText_OK->width() - s(10), btnEditText_Reset->y());
    btnEditText_OK->SetCaption(text("btnOK"));
    btnEditText_Cancel->SetCaption(text("btnCancel"));
    btnEditText_Reset->SetCaption(text("btnEditText_Reset"));
    InitTextEditUIPosition();
}

// A closed panel needs no layout here, since the next opening calls layoutFrame and reads the
// words again.
void TTextEditPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_bIsInEditStatus)
        layoutFrame();
}

void TTextEditPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutFrame();
}

} // namespace tx
