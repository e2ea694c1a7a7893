#pragma once
// What each message-box type shows and answers, apart from the window.
#include <QString>

constexpr int MSGTIP_TYPE_OK = 0;
constexpr int MSGTIP_TYPE_OKCANCEL = 1;
constexpr int MSGTIP_TYPE_YESNOCANCEL = 3;
constexpr int MSGTIP_TYPE_YESNO = 4;
constexpr int MSGTIP_TYPE_CONVERT = 100;

// Dialog result codes.
constexpr int kDlgOk = 1;
constexpr int kDlgCancel = 2;
constexpr int kDlgYes = 6;
constexpr int kDlgNo = 7;

// A caption from the language file; an empty key keeps the caption the box was created with.
struct CaptionKey {
    QString section;
    QString key;
};

struct MessageTipLayout {
    bool noShown = false;
    bool cancelShown = false;
    bool yesCentred = false; // else btnYes at yesX, btnNo at noX (design pixels)
    int yesX = 0;
    int noX = 0;
    CaptionKey yesCaption;
    CaptionKey noCaption;
    int retYes = kDlgCancel;
    int retNo = kDlgCancel;
    int retCancel = kDlgCancel;
    int retClose = kDlgCancel;
};

// The layout of a type; unknown types behave like MSGTIP_TYPE_YESNOCANCEL.
MessageTipLayout MessageTipLayoutFor(int type);
