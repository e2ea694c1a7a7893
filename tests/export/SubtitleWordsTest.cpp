// The words a subtitle goes out with: as the user gave them (spaces, line breaks, markup), none
// for a subtitle still showing its placeholder, and every subtitle keeps its cue.
#include "export/SubtitleExport.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"

#include <gtest/gtest.h>
#include <memory>

namespace SubtitleWordsTest_cpp {

namespace {

// A subtitle item: its text 0 shows shown; made says what it was made with (its placeholder or
// the file's words), typed what the user gave it (empty: never typed into).
std::unique_ptr<TImageVideo> subtitle(int64_t start, const QString& shown, const QString& made,
                                      const QString& typed) {
    auto item = std::make_unique<TImageVideo>();
    item->SetMaterialType(Material_TYPE_TEXT);
    item->SetstrMaterialType(QStringLiteral("sub"));
    TVideoItem v;
    v.nStartTimeLine = start;
    v.nEndTimeLine = start + 1000000;
    item->RefreshVideoInfo(v);
    TTextInfo t;
    SetTextParamText(t.TextParam, shown);
    t.strDefaultText = made;
    item->ArrTextInfo.append(t);
    item->SetDefaultSubtitleText(typed);
    return item;
}

} // namespace

TEST(SubtitleWords, WhatTheUserGaveGoesOut) {
    const QString ph = QStringLiteral("Double-click to edit the subtitle");
    const struct {
        const char* what;
        QString shown, made, typed, placeholder, expected;
    } cases[] = {
        {"spaces kept", "  two  spaces ", "  two  spaces ", "  two  spaces ", ph, "  two  spaces "},
        {"lines and markup kept", "<i>one</i>\r\ntwo", "<i>one</i>\r\ntwo", "<i>one</i>\r\ntwo", ph,
         "<i>one</i>\r\ntwo"},
        {"inserted, never typed into", ph, ph, "", ph, ""},
        {"its own placeholder in another language", "Enter text", "Enter text", "", ph, ""},
        {"an opened project's placeholder", ph, "", "", ph, ""},
        {"typed over the placeholder", "my words", ph, "my words", ph, "my words"},
        {"a file's cue without words", ph, ph, "", ph, ""},
        {"no placeholder known", "words", "words", "words", "", "words"},
    };
    for (const auto& c : cases) {
        const auto item = subtitle(0, c.shown, c.made, c.typed);
        EXPECT_EQ(ex::SubtitleWords(item.get(), c.placeholder), c.expected) << c.what;
    }
}

TEST(SubtitleWords, EverySubtitleKeepsItsCueInTimeOrder) {
    TTimeLineItem row, other;
    row.nType = other.nType = Material_TYPE_TEXT_AUDIO;
    row.items().append(
        subtitle(5000000, QStringLiteral(" late "), QStringLiteral(" late "), QStringLiteral(" late ")));
    row.items().append(subtitle(1000000, QStringLiteral("ph"), QStringLiteral("ph"), QString()));
    other.items().append(
        subtitle(1000000, QStringLiteral("over"), QStringLiteral("over"), QStringLiteral("over")));
    const QList<PTimeLineItem> rows = {&row, &other};
    const QList<ex::SubtitleCue> cues = ex::CollectSubtitleCues(&rows, QStringLiteral("ph"));
    ASSERT_EQ(cues.size(), 3);
    EXPECT_EQ(cues[0].strText, QString()) << "a cue without words keeps its time";
    EXPECT_EQ(cues[0].nStart, 1000000);
    EXPECT_EQ(cues[1].strText, QStringLiteral("over")) << "subtitles of every subtitle row";
    EXPECT_EQ(cues[2].strText, QStringLiteral(" late "));
    EXPECT_EQ(ex::SubtitleFileText(cues, QStringLiteral("srt")),
              QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\n\r\n\r\n"
                             "2\r\n00:00:01,000 --> 00:00:02,000\r\nover\r\n\r\n"
                             "3\r\n00:00:05,000 --> 00:00:06,000\r\n late \r\n\r\n"));
}

} // namespace SubtitleWordsTest_cpp
