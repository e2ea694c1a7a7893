#pragma once
// The project file the window benches open: n pattern clips of `clipUs` on the main track, one
// after the other, written as the editor writes it (compact JSON).
#include "support/MediaFixtures.h"
#include "support/ShellTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace bench {

inline void WritePatternProjectFile(const QString& path, const QString& clip, int n, qint64 clipUs) {
    QJsonArray items;
    for (int i = 0; i < n; ++i) {
        const qint64 start = i * clipUs;
        items << QJsonObject{
            {"FilePath", clip},
            {"MaterialPath", clip},
            {"IsImage", false},
            {"IsAudio", false},
            {"HasAudioTrack", true},
            {"Width", vetest::PatternClip::kWidth},
            {"Height", vetest::PatternClip::kHeight},
            {"VideoAspect", double(vetest::PatternClip::kWidth) / vetest::PatternClip::kHeight},
            {"TotalTime", clipUs},
            {"FileType", 0},
            {"StartTimeLine", start},
            {"EndTimeLine", start + clipUs},
            {"StartCutTime", 0},
            {"EndCutTime", clipUs},
            {"MaterialType", 0}};
    }
    QJsonObject root{{"ProjectVer", "1.1.0.0"}, {"TimeZoom", 400}};
    root["TimeLine"] = QJsonArray{QJsonObject{{"LineType", 0}, {"LineIndex", 0}, {"MaterialList", items}}};
    writeTextFile(path, QJsonDocument(root).toJson(QJsonDocument::Compact));
}

} // namespace bench
