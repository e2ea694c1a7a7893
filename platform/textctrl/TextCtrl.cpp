/*
 * Flat functions that check their arguments and forward to the text-window set behind the handle.
 * CreateTextWnd turns the records of a style file into a new set, which the caller owns until it
 * passes it to DestoryTextWnd. The calls in between read or change that set, or save a window's
 * picture as a PNG. Nothing is kept here: windows, overlay and callbacks belong to the set.
 */
#include "textctrl/TextCtrl.h"

#include "textctrl/TextWndOverlay.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <cmath>

namespace {

bool valid(HTEXTWND h, int i) {
    return h && h->Valid(i);
}

// A frame of the given proportions when the parent has no size: 1280 wide.
QSize frameFor(QWidget* parent, double w, double h) {
    if (parent && !parent->size().isEmpty())
        return parent->size();
    // Zero, negative or NaN proportions fall back to 16:9, which gives 1280 × 720; 4 by 3 gives
    // 1280 × 960. The height stays at least 1 however wide the ratio.
    const double ratio = w > 0 && h > 0 && std::isfinite(w / h) ? w / h : 16.0 / 9.0;
    return QSize(1280, std::max(1, int(std::lround(1280 / ratio))));
}

int save(const QImage& img, QString& path) {
    if (img.isNull() || path.isEmpty())
        return 0;
    // QImage::save makes no folders, so missing ones are created first; if that fails, the save
    // fails too and the result is 0.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return img.save(path, "PNG") ? 1 : 0;
}

} // namespace

HTEXTWND CreateTextWnd(QWidget* parent, double frameWidth, double frameHeight, const QString& styleFile,
                       int /*reserved*/, int mode) {
    QList<textctrl::TextWndRecord> records;
    if (!textctrl::ReadTextStyleFile(styleFile, records) || records.isEmpty())
        return nullptr;
    auto* set = new textctrl::TextWndSet(records, frameFor(parent, frameWidth, frameHeight));
    // Mode 0 without a parent gets no overlay and shows nothing here, just as mode 1.
    if (mode == 0 && parent) {
        set->AttachOverlay(parent);
        for (int i = 0; i < set->Count(); ++i)
            set->Show(i, true);
    }
    return set;
}

void DestoryTextWnd(HTEXTWND h) {
    delete h;
}

int TextWndGetWindowCount(HTEXTWND h) {
    return h ? h->Count() : 0;
}

int TextWndShow(HTEXTWND h, int i, int show) {
    return valid(h, i) && h->Show(i, show != 0) ? 1 : 0;
}

int TextWndSetFocusStatus(HTEXTWND h, int i, int focus) {
    if (!h)
        return 0;
    // focus 0 and a negative i both become -1: (2, 0) clears the focus, not just that of window 2.
    return h->SetFocus(focus == 0 || i < 0 ? -1 : i) ? 1 : 0;
}

int TextWndSetShowRect(HTEXTWND h, int i, double left, double top, double right, double bottom) {
    // The corners become an origin and a size: left 0.25 and right 0.75 give a width of 0.5.
    // Reversed corners give a negative size, passed on as it is.
    return valid(h, i) && h->SetRect(i, QRectF(QPointF(left, top), QPointF(right, bottom))) ? 1 : 0;
}

int TextWndGetShowRect(HTEXTWND h, int i, double* left, double* top, double* right, double* bottom) {
    if (!valid(h, i) || !left || !top || !right || !bottom)
        return 0;
    const QRectF r = h->Wnd(i).rec.rect;
    *left = r.left();
    *top = r.top();
    *right = r.right();
    *bottom = r.bottom();
    return 1;
}

int TextWndUpdateTextParam(HTEXTWND h, int i, const RD_VE_TEXT_PARAM& param) {
    return valid(h, i) && h->SetParam(i, param) ? 1 : 0;
}

int TextWndGetTextParam(HTEXTWND h, int i, RD_VE_TEXT_PARAM* param) {
    if (!valid(h, i) || !param)
        return 0;
    *param = h->Wnd(i).rec.param;
    return 1;
}

int TextWndUpdateText(HTEXTWND h, int i, const QString& text) {
    return valid(h, i) && h->SetText(i, text) ? 1 : 0;
}

int TextWndUpdateAngle(HTEXTWND h, int i, double degrees) {
    return valid(h, i) && h->SetAngle(i, degrees) ? 1 : 0;
}

double TextWndGetAngle(HTEXTWND h, int i) {
    // A failed call also gives 0.0, which the caller cannot tell from an unrotated window.
    return valid(h, i) ? h->Wnd(i).rec.angle : 0.0;
}

int TextWndSaveImage(HTEXTWND h, int i, QString& path) {
    return valid(h, i) ? save(h->Picture(i), path) : 0;
}

int TextWndSaveImage2(HTEXTWND h, int i, QString& path, int width, int height) {
    if (!valid(h, i) || width <= 0 || height <= 0)
        return 0;
    return save(h->PictureFor(i, QSize(width, height)), path);
}

void TextWndSetFocusEventFun(HTEXTWND h, textctrl::TextWndFocusFun fun, void* user) {
    if (h)
        h->focusFun = fun, h->focusUser = user;
}

void TextWndSetTextChangeEventFun(HTEXTWND h, textctrl::TextWndTextChangeFun fun, void* user) {
    if (h)
        h->textFun = fun, h->textUser = user;
}

void TextWndSetChangeEventFun(HTEXTWND h, textctrl::TextWndChangeFun fun, void* user) {
    if (h)
        h->changeFun = fun, h->changeUser = user;
}

void TextWndSetMouseEventFun(HTEXTWND h, textctrl::TextWndMouseFun fun, void* user) {
    if (h)
        h->mouseFun = fun, h->mouseUser = user;
}
