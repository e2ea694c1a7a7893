#pragma once
// The call surface of the text-window library. A set is an opaque handle made from a style file,
// a window its index from 0. Mode 0 lays the windows over the parent for the user to type, move,
// resize and rotate (GUI thread); mode 1 keeps them hidden, for rendering (any thread, one thread
// per set). Rectangles are fractions of the parent, unrotated. Calls that take a set and an index
// return nonzero on success; a bad handle or index fails without effect.
#include "textctrl/TextWndSet.h"

#include <QString>

class QWidget;

using HTEXTWND = textctrl::TextWndSet*;

// frameWidth / frameHeight: the frame's proportions, used when the parent has no size yet.
HTEXTWND CreateTextWnd(QWidget* parent, double frameWidth, double frameHeight, const QString& styleFile,
                       int reserved, int mode);
void DestoryTextWnd(HTEXTWND h);
int TextWndGetWindowCount(HTEXTWND h);
int TextWndShow(HTEXTWND h, int i, int show);
// i -1: no window has the focus.
int TextWndSetFocusStatus(HTEXTWND h, int i, int focus);
int TextWndSetShowRect(HTEXTWND h, int i, double left, double top, double right, double bottom);
int TextWndGetShowRect(HTEXTWND h, int i, double* left, double* top, double* right, double* bottom);
int TextWndUpdateTextParam(HTEXTWND h, int i, const RD_VE_TEXT_PARAM& param);
int TextWndGetTextParam(HTEXTWND h, int i, RD_VE_TEXT_PARAM* param);
int TextWndUpdateText(HTEXTWND h, int i, const QString& text);
int TextWndUpdateAngle(HTEXTWND h, int i, double degrees);
double TextWndGetAngle(HTEXTWND h, int i);
// PNG of window i at its own size; path holds the wanted file and afterwards the file written
// (paths of any length).
int TextWndSaveImage(HTEXTWND h, int i, QString& path);
// PNG of window i for a frame of width × height.
int TextWndSaveImage2(HTEXTWND h, int i, QString& path, int width, int height);
void TextWndSetFocusEventFun(HTEXTWND h, textctrl::TextWndFocusFun fun, void* user);
void TextWndSetTextChangeEventFun(HTEXTWND h, textctrl::TextWndTextChangeFun fun, void* user);
void TextWndSetChangeEventFun(HTEXTWND h, textctrl::TextWndChangeFun fun, void* user);
void TextWndSetMouseEventFun(HTEXTWND h, textctrl::TextWndMouseFun fun, void* user);
