#pragma once
// One set of text windows: the texts of one style file, each with its record, its rectangle
// (fractions of the parent, unrotated), its angle and whether it shows. Plain data and pictures:
// a hidden set (no overlay) may live on any thread; a set with an overlay belongs to the GUI
// thread.
#include "textctrl/TextStyleFile.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSize>
#include <cstdint>

class QWidget;

namespace textctrl {

class TextWndOverlay;

// Callbacks get the user pointer last. Change: moved 1 = drag or resize, 0 = another change;
// returns 1 when the set keeps the rectangle it proposes, 0 when the callback placed the window.
using TextWndFocusFun = void (*)(int32_t index, void* user);
using TextWndTextChangeFun = void (*)(int32_t index, const char16_t* text, void* user);
using TextWndChangeFun = int32_t (*)(int32_t index, uint8_t moved, double left, double top, double right,
                                     double bottom, void* user);
// Mouse: event 0 button down, 1 button up (the drag or click ended); x and y in parent pixels.
using TextWndMouseFun = void (*)(int32_t index, uint8_t event, int32_t x, int32_t y, void* user);

struct TextWnd {
    TextWndRecord rec;
    bool visible = false;
};

class TextWndSet {
public:
    // frame: the pixel size texts are laid out at (the parent's size, or a size of the given ratio).
    TextWndSet(QList<TextWndRecord> records, QSize frame);
    ~TextWndSet();

    int Count() const { return int(m_wnds.size()); }
    bool Valid(int i) const { return i >= 0 && i < m_wnds.size(); }
    const TextWnd& Wnd(int i) const { return m_wnds.at(i); }
    QSize Frame() const { return m_frame; }
    void SetFrame(QSize frame);
    int Focus() const { return m_focus; }

    bool Show(int i, bool show);
    bool SetFocus(int i); // -1: none
    bool SetRect(int i, const QRectF& rc);
    // A record that turns the text between rows and columns swaps the window's pixel size.
    bool SetParam(int i, const RD_VE_TEXT_PARAM& p);
    bool SetText(int i, const QString& text);
    bool SetAngle(int i, double degrees);

    // The picture of window i at its own pixel size (its rectangle on the frame).
    QImage Picture(int i) const;
    // The picture of window i for a frame of the given size: its rectangle scaled to that frame,
    // its font scaled by the frame heights' ratio.
    QImage PictureFor(int i, QSize frame) const;

    // Lays the windows over parent as an interactive overlay (GUI thread).
    void AttachOverlay(QWidget* parent);
    TextWndOverlay* Overlay() const;

    TextWndFocusFun focusFun = nullptr;
    void* focusUser = nullptr;
    TextWndTextChangeFun textFun = nullptr;
    void* textUser = nullptr;
    TextWndChangeFun changeFun = nullptr;
    void* changeUser = nullptr;
    TextWndMouseFun mouseFun = nullptr;
    void* mouseUser = nullptr;

    // What the overlay reports when the user acts; each calls the callback and applies the result.
    void UserFocus(int i);
    void UserText(int i, const QString& text);
    void UserRect(int i, const QRectF& rc, bool moved);
    void UserAngle(int i, double degrees);
    void UserMouse(int i, uint8_t event, QPoint at);

private:
    void changed(int i);
    QList<TextWnd> m_wnds;
    QSize m_frame;
    int m_focus = -1;
    QPointer<TextWndOverlay> m_overlay;
};

} // namespace textctrl
