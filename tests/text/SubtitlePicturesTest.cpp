// Subtitle pictures drawn off the GUI thread: a text's two pictures as the hidden text window
// draws them; the job hands them to items whose record is still the one drawn and throws the
// others away.
#include "text/SubtitlePictures.h"
#include "support/QtTestApp.h"
#include "support/RecordingEngine.h"
#include "textctrl/TextRender.h"
#include "textctrl/TextWndSet.h"
#include "timeline/EditAnnouncement.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace SubtitlePicturesTest_cpp {

namespace {

TTextInfo sampleText(const QString& words) {
    TTextInfo t;
    SetTextParamText(t.TextParam, words);
    t.TextParam.nFontSize = 30;
    t.TextParam.clrText = 0xFFFFFF;
    t.TextParam.dbTranspancy = 1;
    t.TextParam.nAlignment = 1;
    t.rcPos = SLIDE_RECT{0.1f, 0.8f, 0.9f, 0.9f};
    return t;
}

// n subtitle items "cue 0" … "cue n-1", owned by items and listed in list.
void makeCues(int n, std::vector<std::unique_ptr<TImageVideo>>& items, QList<TImageVideo*>& list) {
    for (int i = 0; i < n; ++i) {
        items.push_back(std::make_unique<TImageVideo>());
        items.back()->ArrTextInfo.append(sampleText(QStringLiteral("cue %1").arg(i)));
        list << items.back().get();
    }
}

} // namespace

TEST(SubtitlePictures, DrawnAsTheTextWindowDrawsThem) {
    EnsureTestApp();
    QTemporaryDir dir;
    SubtitlePicture p;
    p.drawn = sampleText(QStringLiteral("hello"));
    const TSubtitlePictureWorker::Sizes sizes{QSize(640, 360), QSize(1920, 1080), dir.path()};
    TSubtitlePictureWorker::Draw(p, sizes);
    ASSERT_TRUE(QFileInfo::exists(p.small));
    ASSERT_TRUE(QFileInfo::exists(p.big));
    const QImage small(p.small), big(p.big);
    EXPECT_EQ(small.size(), QSize(512, 36));
    EXPECT_EQ(big.size(), QSize(1536, 108));
    textctrl::TextWndRecord rec;
    rec.param = p.drawn.TextParam;
    rec.rect = QRectF(0.1, 0.8, 0.8, 0.1);
    textctrl::TextWndSet window({rec}, QSize(640, 360));
    EXPECT_EQ(small.convertToFormat(QImage::Format_ARGB32),
              window.Picture(0).convertToFormat(QImage::Format_ARGB32));
}

TEST(SubtitlePictures, TheJobGivesPicturesOnlyToTextsStillAsDrawn) {
    EnsureTestApp();
    QTemporaryDir dir;
    std::vector<std::unique_ptr<TImageVideo>> items;
    QList<TImageVideo*> list;
    makeCues(3 * TSubtitlePictureJob::kBatch + 5, items, list);
    // The pictures reach the items' texts through the timeline's editor (no row is needed).
    QList<PTimeLineItem>* noRows = nullptr;
    TimelineRows rows(noRows);
    tl::TimelineEditor editor(rows);
    RecordingEngine engine; // hears the editor's announcements
    TSubtitlePictureJob job;
    job.editor = [&] { return &editor; };
    job.Add(list, {QSize(320, 180), QSize(1280, 720), dir.path()});
    // Changed after it was handed over: the picture drawn for its old words is not its own.
    SetTextParamText(list.first()->ArrTextInfo[0].TextParam, QStringLiteral("typed since"));
    // Gone before its picture came back.
    TImageVideo* gone = list.last();
    const uint64_t goneSerial = gone->Serial();
    items.pop_back();
    list.removeLast();
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.Pending() == 0; }, 30000));
    // The items whose texts took pictures are announced so, for their captions to be made.
    QList<TImageVideo*> told;
    for (const tl::ItemChanges& c : engine.announced)
        if (c.what & tl::ChangedPictures)
            told << c.item;
    // Each batch of pictures is one announcement.
    EXPECT_LE(engine.calls.count(QStringLiteral("Announce untimed")), 4);
    EXPECT_EQ(TImageVideo::FindBySerial(goneSerial), nullptr);
    EXPECT_TRUE(list.first()->ArrTextInfo.first().strSaveImg.isEmpty());
    EXPECT_FALSE(told.contains(list.first()));
    for (int i = 1; i < list.size(); ++i) {
        const TTextInfo& t = list.at(i)->ArrTextInfo.first();
        EXPECT_TRUE(QFileInfo::exists(t.strSaveImg)) << i;
        EXPECT_TRUE(QFileInfo::exists(t.strSaveImg_FullScreen)) << i;
        EXPECT_TRUE(told.contains(list.at(i))) << i;
    }
    // Only the pictures of the items that kept them remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2 * (list.size() - 1));
}

// Each player's picture is checked on the worker that drew it (the engine reads it there rather
// than on the GUI thread when the caption is made); a picture the check refuses is not given to its
// item, and its files go.
TEST(SubtitlePictures, EachPictureIsCheckedOnItsWorkerAndARefusedOneIsNotGiven) {
    EnsureTestApp();
    QTemporaryDir dir;
    std::vector<std::unique_ptr<TImageVideo>> items;
    QList<TImageVideo*> list;
    makeCues(6, items, list);
    QList<PTimeLineItem>* noRows = nullptr;
    TimelineRows rows(noRows);
    tl::TimelineEditor editor(rows);
    RecordingEngine engine;
    TSubtitlePictureJob job;
    job.editor = [&] { return &editor; };
    QMutex lock;
    QStringList checked;
    bool onTheGuiThread = false;
    job.checkPicture = [&](const QString& file) {
        QMutexLocker hold(&lock);
        checked << file;
        onTheGuiThread = onTheGuiThread || QThread::currentThread() == qApp->thread();
        return !QFileInfo(file).fileName().isEmpty() && checked.size() != 3; // the third is refused
    };
    job.Add(list, {QSize(320, 180), QSize(), dir.path()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.Pending() == 0; }, 30000));
    QMutexLocker hold(&lock);
    ASSERT_EQ(checked.size(), list.size()) << "one check for each player's picture";
    EXPECT_FALSE(onTheGuiThread);
    int given = 0;
    for (TImageVideo* item : std::as_const(list)) {
        const QString small = item->ArrTextInfo.first().strSaveImg;
        if (small.isEmpty())
            continue;
        ++given;
        EXPECT_TRUE(checked.contains(small));
        EXPECT_NE(small, checked.at(2));
    }
    EXPECT_EQ(given, list.size() - 1);
    EXPECT_FALSE(QFileInfo::exists(checked.at(2))) << "the refused picture's file went";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), list.size() - 1);
}

} // namespace SubtitlePicturesTest_cpp
