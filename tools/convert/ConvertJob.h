#pragma once
// The converter's jobs on the video engine: each builds a virtual video from its inputs and
// encodes it to the output, whose extension picks the container (".mp3" gives sound only,
// ".gif" pictures only).
#include <QString>
#include <QStringList>

namespace conv {

enum class TOperation {
    Convert,
    Split,
    Join,
    Compress,
    WatermarkAdd,
    WatermarkRemove,
    Crop,
    Gif,
    Sound,
    Text2Video
};

// The operation of a contract code (the number after "1" from the start page, "5" for the main
// window's sound extraction); Convert for anything else.
TOperation OperationOfCode(const QString& code);
// The batch names: convert, split, join, compress, watermark-add, watermark-remove, crop, gif,
// sound, text2video. False for an unknown name.
bool OperationOfName(const QString& name, TOperation& op);
QString OperationName(TOperation op);

struct TRect {
    float left = 0, top = 0, right = 1, bottom = 1; // fractions of the picture
};

struct TJob {
    TOperation op = TOperation::Convert;
    QStringList inputs;
    QString output;
    qint64 startUs = 0; // split: the part kept
    qint64 endUs = 0;   // 0: to the end
    TRect rect;         // crop, watermark-remove, watermark-add place
    QString picture;    // watermark-add: the PNG
};

// Runs the job; false with a reason in error. Never writes over an input.
bool RunJob(const TJob& job, QString& error);

} // namespace conv
