/*
 * Turns text records into PNG caption pictures. Texts enter a window set through Add or
 * AddStyleFile, and a caller then walks the indexes, asking for each one's rectangle, record and
 * painted picture. RenderTextPictures builds two one-text sets from the same record, one at player
 * size and one at output size, and touches the item's text only once the player picture is on
 * disk. An index outside the list gets false, a blank record or an empty path.
 */
#include "engine/TextPictures.h"

#include "core/UIStructAndFunction.h"
#include "core/WholeFileWriter.h"
#include "textctrl/TextRender.h"
#include "textctrl/TextStyleFile.h"
#include "textctrl/TextWndSet.h"

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace eb {

PaintedTextWindows::Text PaintedTextWindows::CentredText(const QString& text) {
    Text t;
    t.rc = {0.1f, 0.35f, 0.9f, 0.65f};
    SetTextParamText(t.param, text);
    t.param.nFontSize = 0; // fitted to the rectangle
    t.param.clrText = 0xFFFFFF;
    t.param.nStrokeSize = 2;
    t.param.clrStroke = 0;
    t.param.nBold = 1;
    t.param.nAlignment = 1;
    t.param.dbTranspancy = 1; // opaque
    return t;
}

bool PaintedTextWindows::AddStyleFile(const QString& styleFile) {
    QList<textctrl::TextWndRecord> records;
    if (styleFile.isEmpty() || !textctrl::ReadTextStyleFile(styleFile, records) || records.isEmpty())
        return false;
    for (const textctrl::TextWndRecord& r : records) {
        Text t;
        t.param = r.param;
        // An empty rectangle leaves rc at zeros: ShowRect then reports none, and SaveImage paints
        // over the whole player.
        if (!r.rect.isEmpty())
            t.rc = {float(r.rect.left()), float(r.rect.top()), float(r.rect.right()), float(r.rect.bottom())};
        m_texts.append(t);
    }
    return true;
}

bool PaintedTextWindows::ShowRect(int i, SLIDE_RECT& rc) const {
    if (i < 0 || i >= m_texts.size() || IsSlideRectEmpty(m_texts.at(i).rc))
        return false;
    rc = m_texts.at(i).rc;
    return true;
}

RD_VE_TEXT_PARAM PaintedTextWindows::TextParam(int i) const {
    return i >= 0 && i < m_texts.size() ? m_texts.at(i).param : RD_VE_TEXT_PARAM{};
}

QString PaintedTextWindows::SaveImage(int i, const QString& file) const {
    if (i < 0 || i >= m_texts.size() || file.isEmpty())
        return {};
    const Text& t = m_texts.at(i);
    // A size of 0 x 0 is raised to 16 x 9, so the renderer never gets an empty player.
    const QSize player(std::max(16, m_size.width()), std::max(9, m_size.height()));
    // The picture covers the text's rectangle at player size (the one size rule of text pictures);
    // the engine stretches it into place.
    const QRectF rc = IsSlideRectEmpty(t.rc)
                          ? QRectF(0, 0, 1, 1)
                          : QRectF(QPointF(t.rc.Left, t.rc.Top), QPointF(t.rc.Right, t.rc.Bottom));
    const QImage img = textctrl::RenderTextForFrame(t.param, rc, player, 0.0);
    return WriteImageWhole(file, img, "PNG") ? file : QString();
}

QSize RenderTextPictures(TTextInfo& text, QSize player, QSize fullFrame, const QString& stem) {
    if (stem.isEmpty() || player.isEmpty())
        return {};
    const PaintedTextWindows::Text painted{text.rcPos, text.TextParam};
    PaintedTextWindows atPlayer(player);
    atPlayer.Add(painted);
    const QString picture = atPlayer.SaveImage(0, stem + QStringLiteral(".png"));
    if (picture.isEmpty())
        return {};
    // The size is read back from the file just written; a file that yields none counts as a
    // failure.
    const QSize size = QImageReader(picture).size();
    if (size.isEmpty())
        return {};
    // Stays empty when no full frame is given, and the text's full-screen path is then cleared on
    // success.
    QString full;
    if (!fullFrame.isEmpty()) {
        PaintedTextWindows atFrame(fullFrame);
        atFrame.Add(painted);
        full = atFrame.SaveImage(0, stem + QStringLiteral("_full.png"));
    }
    text.strSaveImg = picture;
    text.strSaveImg_FullScreen = full;
    return size;
}

} // namespace eb
