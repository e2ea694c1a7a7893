/*
 * Keeps the records of a set of text windows and changes them by index. The plain setters check
 * index and value, store the change and pass the index to the overlay if there is one; they run no
 * callback. The User methods also call the program's callbacks, and UserRect does so before it
 * stores anything, because the answer decides. Pictures are rendered on request from the stored
 * record and a frame size.
 */
#include "textctrl/TextWndSet.h"

#include "textctrl/TextRender.h"
#include "textctrl/TextWndOverlay.h"

#include <cmath>

namespace textctrl {

TextWndSet::TextWndSet(QList<TextWndRecord> records, QSize frame) : m_frame(frame) {
    for (TextWndRecord& r : records)
        m_wnds.append(TextWnd{r, false});
}

// The overlay is held by a QPointer, so if it was already destroyed, for example along with its
// parent widget, this deletes null and does nothing.
TextWndSet::~TextWndSet() {
    delete m_overlay.data();
}

void TextWndSet::SetFrame(QSize frame) {
    if (!frame.isEmpty())
        m_frame = frame;
}

void TextWndSet::changed(int i) {
    if (m_overlay)
        m_overlay->WindowChanged(i);
}

bool TextWndSet::Show(int i, bool show) {
    if (!Valid(i))
        return false;
    m_wnds[i].visible = show;
    // A hidden window can't keep the focus.
    if (!show && m_focus == i)
        m_focus = -1;
    changed(i);
    return true;
}

bool TextWndSet::SetFocus(int i) {
    if (i != -1 && !Valid(i))
        return false;
    m_focus = i;
    changed(i);
    return true;
}

bool TextWndSet::SetRect(int i, const QRectF& rc) {
    // Written as !(x > 0) so that a NaN size is refused too; x <= 0 would let it through.
    if (!Valid(i) || !(rc.width() > 0) || !(rc.height() > 0) || !std::isfinite(rc.left()) ||
        !std::isfinite(rc.top()))
        return false;
    m_wnds[i].rec.rect = rc;
    changed(i);
    return true;
}

bool TextWndSet::SetParam(int i, const RD_VE_TEXT_PARAM& p) {
    if (!Valid(i))
        return false;
    TextWndRecord& r = m_wnds[i].rec;
    if ((r.param.nVertical == 1) != (p.nVertical == 1) && !m_frame.isEmpty()) {
        // Turning between rows and columns turns the window: its pixel width and height swap,
        // its top-left stays (the caller re-places it).
        const double w = r.rect.height() * m_frame.height() / m_frame.width();
        // Both sizes come from the old rectangle, before setSize. On a 1920 × 1080 frame, 0.5 ×
        // 0.1 (960 × 108 pixels) becomes 0.05625 × 0.889 (108 × 960 pixels).
        const double h = r.rect.width() * m_frame.width() / m_frame.height();
        r.rect.setSize(QSizeF(w, h));
    }
    r.param = p;
    changed(i);
    return true;
}

bool TextWndSet::SetText(int i, const QString& text) {
    if (!Valid(i))
        return false;
    SetParamText(m_wnds[i].rec.param, text);
    changed(i);
    return true;
}

bool TextWndSet::SetAngle(int i, double degrees) {
    if (!Valid(i) || !std::isfinite(degrees))
        return false;
    m_wnds[i].rec.angle = degrees;
    changed(i);
    return true;
}

QImage TextWndSet::Picture(int i) const {
    return PictureFor(i, m_frame);
}

QImage TextWndSet::PictureFor(int i, QSize frame) const {
    if (!Valid(i) || frame.isEmpty())
        return {};
    const TextWndRecord& r = m_wnds.at(i).rec;
    return RenderTextForFrame(r.param, r.rect, frame, r.angle);
}

void TextWndSet::AttachOverlay(QWidget* parent) {
    if (!parent || m_overlay)
        return;
    m_overlay = new TextWndOverlay(this, parent);
}

TextWndOverlay* TextWndSet::Overlay() const {
    return m_overlay.data();
}

void TextWndSet::UserFocus(int i) {
    m_focus = Valid(i) ? i : -1;
    changed(i);
    if (focusFun)
        focusFun(m_focus, focusUser);
}

void TextWndSet::UserText(int i, const QString& text) {
    if (!SetText(i, text))
        return;
    // The pointer leads into text itself, so a callback that needs the text later must copy it.
    if (textFun)
        textFun(i, reinterpret_cast<const char16_t*>(text.utf16()), textUser);
}

void TextWndSet::UserRect(int i, const QRectF& rc, bool moved) {
    if (!Valid(i))
        return;
    // Without a callback the rectangle is kept. After a 0 it must not be stored, as it would
    // overwrite the place the callback chose.
    const int32_t keep =
        changeFun ? changeFun(i, moved ? 1 : 0, rc.left(), rc.top(), rc.right(), rc.bottom(), changeUser) : 1;
    if (keep != 0)
        SetRect(i, rc);
}

void TextWndSet::UserAngle(int i, double degrees) {
    if (!SetAngle(i, degrees))
        return;
    const QRectF rc = m_wnds.at(i).rec.rect;
    if (changeFun)
        changeFun(i, 0, rc.left(), rc.top(), rc.right(), rc.bottom(), changeUser);
}

void TextWndSet::UserMouse(int i, uint8_t event, QPoint at) {
    if (mouseFun)
        mouseFun(i, event, at.x(), at.y(), mouseUser);
}

} // namespace textctrl
