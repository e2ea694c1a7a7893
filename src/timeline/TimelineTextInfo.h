#pragma once
// One text of a text or subtitle item, as far as the timeline item uses it.
// The text subsystem owns the full record; this stand-in carries the members the
// item copies, backs up and joins, and is replaced when that subsystem lands.
#include "core/UIStructAndFunction.h"

#include <QList>
#include <QString>

struct TTimelineTextParam {
    int32_t nType = 0; // text kind; 0 is the main text
    int32_t nIndex = 0;
    int32_t nMotion = 0;
    double dbDuration = 0;
    double dbFadeInTime = 0;
    double dbFadeOutTime = 0;
    QString szText;
};

struct TTextInfo {
    void* hCap = nullptr; // engine caption
    LongBool bEdit = 0;
    int32_t nAnimation = 0;
    int32_t nAngle = 0;
    SLIDE_RECT rcPos = {0, 0, 0, 0};
    QString strDefaultText;
    QString strSaveImg;
    QString strSaveImg_FullScreen;
    TTimelineTextParam TextParam;
};
using TArrTextInfo = QList<TTextInfo>;
