/*
 * Builds the layout for a message-box type: shared two-button defaults are set first, then one
 * case overrides captions, buttons and result codes.
 */
#include "core/MessageTipTypes.h"

MessageTipLayout MessageTipLayoutFor(int type) {
    const QString tip = QStringLiteral("frmMessageTip");
    MessageTipLayout l;
    l.noShown = true;
    l.yesX = 170;
    l.noX = 280;
    switch (type) {
    case MSGTIP_TYPE_OK:
        l.noShown = false;
        l.yesCentred = true;
        l.yesCaption = {tip, QStringLiteral("btnOK")};
        l.retYes = kDlgYes;
        // With a single button, closing the box must give the same answer, 6; the other types
        // answer a close with their negative code.
        l.retClose = kDlgYes;
        break;
    case MSGTIP_TYPE_OKCANCEL:
        // OK/Cancel speaks the user's language like every other type.
        l.yesCaption = {tip, QStringLiteral("btnOK")};
        l.noCaption = {tip, QStringLiteral("btnCancel")};
        l.retYes = kDlgOk;
        l.retNo = kDlgCancel;
        l.retClose = kDlgCancel;
        break;
    case MSGTIP_TYPE_YESNO:
        l.retYes = kDlgYes;
        l.retNo = kDlgNo;
        l.retClose = kDlgNo;
        break;
    case MSGTIP_TYPE_CONVERT:
        l.yesCaption = {QStringLiteral("frmMain"), QStringLiteral("strConvert")};
        l.noCaption = {tip, QStringLiteral("btnCancel ")};
        l.retYes = kDlgOk;
        l.retNo = kDlgCancel;
        l.retClose = kDlgCancel;
        break;
    // Type 2, for example, lands here: Yes gives 6, No gives 7, and both Cancel and closing give
    // 2.
    default: // MSGTIP_TYPE_YESNOCANCEL and any other number
        l.cancelShown = true;
        l.retYes = kDlgYes;
        l.retNo = kDlgNo;
        l.retCancel = kDlgCancel;
        l.retClose = kDlgCancel;
        break;
    }
    return l;
}
