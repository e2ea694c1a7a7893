// The text panel's layout: the tab strip, the buttons, the memo and the rows of the style tab.
#include "text/TextEditPanel.h"

#include "core/DpiScale.h"
#include "core/Log.h"
#include "text/TextEditPanelParts.h"
#include "text/TextEffectTile.h"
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

namespace tx {

using namespace panel;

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
    states(btnEditText_Reset, QStringLiteral("btnCancel_"));
    for (const QString& name : {QStringLiteral("edFontSize"), QStringLiteral("edStrokeSize")})
        for (const char* dir : {"Up", "Down"})
            if (auto* b =
                    pnTextParam->findChild<TRdImageButton*>(name + QLatin1Char('_') + QLatin1String(dir))) {
                const QString pic = QStringLiteral("btnSetValue%1_Normal.png").arg(QLatin1String(dir));
                setPictures(b, pic, pic, pic);
            }
    for (const char* reset : {"btnReset_editTextTrans", "btnReset_editRotateText"})
        if (auto* b = pnTextParam->findChild<TRdImageButton*>(QString::fromLatin1(reset)))
            states(b, QStringLiteral("btnReset_"));
}

void TTextEditPanel::InitTextEditUIPosition() {
    m_content->resize(std::max(1, sbTextOption->viewport()->width()), m_content->height());
    const int w = m_content->width();
    pnListText->setGeometry(0, 0, w, s(210));
    lblTextTip->setText(text("lblTextTip"));
    lblTextTip->adjustSize();
    lblTextTip->move(s(30), s(30));
    mmText->setGeometry(s(46), lblTextTip->geometry().bottom() + 1 + s(18),
                        std::max(s(60), w - s(60) - s(16)), 125);
    spmmTextBK->setGeometry(mmText->x() - s(16), mmText->y() - s(16), mmText->width() + s(18) + s(14),
                            mmText->height() + s(18) + s(14));
    mmText->raise();
    lblNoWindows->move(mmText->x(), spmmTextBK->geometry().bottom() + 1 + s(4));
    pnTextParam->move(0, pnListText->geometry().bottom() + 1 + s(30));
    pnTextParam->resize(w, pnTextParam->height());

    const int labelLeft = lblTextTip->x(), fieldLeft = s(106);
    int top = 10;
    auto rowLabel = [&](const char* key) {
        QLabel* l = m_tips.value(QString::fromLatin1(key));
        l->setText(text(key));
        l->adjustSize();
        l->move(labelLeft, top);
        return l;
    };
    auto centreOn = [](QWidget* wdg, QLabel* l) {
        wdg->move(wdg->x(), l->y() + (l->height() - wdg->height()) / 2);
    };
    auto next = [&](QLabel* l) { top = l->geometry().bottom() + 1 + s(38) - s(16); };

    QLabel* l = rowLabel("lblTextFontTip");
    cmbTextFont->move(fieldLeft, 0);
    cmbTextFont->resize(std::max(s(120), std::min(s(260), w - fieldLeft - s(30))), cmbTextFont->height());
    centreOn(cmbTextFont, l);
    next(l);

    l = rowLabel("lblTextColorTip");
    pnColorText->move(fieldLeft + 2, 0);
    centreOn(pnColorText, l);
    QLabel* sizeTip = m_tips.value(QStringLiteral("lblSizeTip"));
    sizeTip->setText(text("lblSizeTip"));
    sizeTip->adjustSize();
    sizeTip->move(s(204), l->y());
    edFontSize->move(sizeTip->geometry().right() + s(10), 0);
    centreOn(edFontSize, l);
    next(l);

    l = rowLabel("lblTextTypeTip");
    btnBold->move(fieldLeft, 0);
    btnItalic->move(btnBold->x() + btnBold->width() + s(24) - btnBold->width() + s(8), 0);
    btnUnderLine->move(btnItalic->x() + s(32), 0);
    for (QWidget* b : {btnBold, btnItalic, btnUnderLine})
        centreOn(b, l);
    next(l);

    l = rowLabel("lblAlignmentTip");
    int x = fieldLeft;
    for (TRdImageButton* b : m_alignButtons) {
        b->move(x, 0);
        centreOn(b, l);
        x += b->width() + s(8);
    }
    next(l);

    l = rowLabel("lblTextTransTip");
    tbTextTrans->parentWidget()->move(fieldLeft - s(15), 0);
    centreOn(tbTextTrans->parentWidget(), l);
    next(l);

    l = rowLabel("lblRotateTextTip");
    tbRotateText->parentWidget()->move(fieldLeft - s(15), 0);
    centreOn(tbRotateText->parentWidget(), l);
    next(l);

    l = rowLabel("lblStrokeTip");
    edStrokeSize->move(fieldLeft, 0);
    centreOn(edStrokeSize, l);
    QLabel* strokeColour = m_tips.value(QStringLiteral("lblStrokeColor"));
    strokeColour->setText(text("lblStrokeColor"));
    strokeColour->adjustSize();
    strokeColour->move(s(204), l->y());
    pnColorStroke->move(strokeColour->geometry().right() + s(10), 0);
    centreOn(pnColorStroke, l);
    const int strokeBottom = l->geometry().bottom() + 1;

    chkShadow->move(labelLeft, strokeBottom + s(22));
    QLabel* shadow = m_tips.value(QStringLiteral("lblShadow"));
    shadow->setText(text("lblShadow"));
    shadow->adjustSize();
    shadow->move(chkShadow->geometry().right() + 1 + s(16) - s(8), chkShadow->y() - 1);
    QLabel* shadowColour = m_tips.value(QStringLiteral("lblColorShadow"));
    shadowColour->setText(text("lblColorShadow"));
    shadowColour->adjustSize();
    shadowColour->move(strokeColour->x(), shadow->y());
    pnColorShadow->move(pnColorStroke->x(), 0);
    centreOn(pnColorShadow, shadowColour);

    // The spin buttons beside their fields.
    for (TMySpinEdit* e : {edFontSize, edStrokeSize}) {
        auto* up = pnTextParam->findChild<TRdImageButton*>(e->objectName() + QStringLiteral("_Up"));
        auto* down = pnTextParam->findChild<TRdImageButton*>(e->objectName() + QStringLiteral("_Down"));
        up->move(e->geometry().right() + 2, e->y() + 1);
        down->move(e->geometry().right() + 2, e->geometry().bottom() - down->height());
        up->setVisible(e->isVisibleTo(pnTextParam));
        down->setVisible(e->isVisibleTo(pnTextParam));
    }

    pnTextParam->resize(w, pnColorShadow->geometry().bottom() + 1 + 10);
    sbTextEffect->setGeometry(30, pnTextParam->y(), std::max(1, w - 30), pnListText->height());
    const QWidget* last = m_effectTab ? sbTextEffect : pnTextParam;
    m_content->resize(w, last->geometry().bottom() + 1 + s(10));
}

void TTextEditPanel::layoutFrame() {
    const int stripH = s(34);
    int x = s(30);
    for (QLabel* l : {lblEditText_TabStyle, lblEditText_TabEffect}) {
        l->setText(l == lblEditText_TabStyle ? text("btnEditText_TabStyle") : text("btnEditText_TabEffect"));
        l->adjustSize();
        l->setGeometry(x, 0, l->width() + s(8), s(32));
        x += l->width() + s(24);
    }
    QLabel* current = m_effectTab ? lblEditText_TabEffect : lblEditText_TabStyle;
    for (QLabel* l : {lblEditText_TabStyle, lblEditText_TabEffect})
        l->setStyleSheet(l == current ? QStringLiteral("color:#FFFFFF;") : QStringLiteral("color:#9AA0AA;"));
    img_SelectLine->setGeometry(current->x() + 2, current->geometry().bottom() - 1, current->width() - 4, 2);
    pnEditText->setGeometry(0, stripH, width(), std::max(0, height() - stripH));
    const int buttonsH = btnEditText_Reset->height() + s(20);
    sbTextOption->setGeometry(0, 0, pnEditText->width(), std::max(0, pnEditText->height() - buttonsH));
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

void TTextEditPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutFrame();
}

} // namespace tx
