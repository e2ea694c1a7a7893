// The reversed copy made behind its progress window: the copy starts with the source's last
// picture; a cancel while the encoder runs ends with result 0 and leaves no file.
#include "clipedit/ReverseConvertFrm.h"
#include "core/DataPaths.h"
#include "media/LoadFileFrm.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/QtTestApp.h"
#include "support/TestMedia.h"
#include "widgets/FormSupport.h"
#include "widgets/PictureUtils.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace ReverseConvertTest_cpp {

using vetest::PatternClip;

namespace {

struct ReverseConvert : ::testing::Test {
    void SetUp() override {
        EnsureTestApp();
        ASSERT_TRUE(vetest::testMedia().ok);
    }
    vetest::TempDir dir;
};

} // namespace

TEST_F(ReverseConvert, TheWindowMakesACopyThatStartsWithTheLastPicture) {
    const QString out = QString::fromStdString(dir.file("reversed.mp4"));
    const int ret = ce::RunReverseConversion(QString::fromStdString(vetest::testMedia().clip), out, nullptr);
    EXPECT_EQ(ret, 1);
    ASSERT_TRUE(QFile::exists(out));
    int w = 0, h = 0;
    const std::vector<uint8_t> first = vetest::firstPicture(out.toStdString(), w, h);
    ASSERT_EQ(w, PatternClip::kWidth);
    const int last = PatternClip::kFrames - 1;
    EXPECT_NEAR(vetest::greyAt(first, w, 20, 60), PatternClip::leftGrey(last), 6.0);
    EXPECT_GT(vetest::greyAt(first, w, PatternClip::barLeft(last) + 4, 60), 200);
}

TEST_F(ReverseConvert, CancelWhileEncodingLeavesNoFile) {
    // A longer clip, so that the encoder is still at work when the cancel comes.
    const std::string source = dir.file("long.mp4");
    ASSERT_TRUE(vetest::makeIndexClip(source, 25, 1, 40.0));
    const QString out = QString::fromStdString(dir.file("cancelled.mp4"));
    ce::ThreadReverseConvert thread(QString::fromStdString(source), out);
    ce::TfrmReverseConvert frm(&thread, nullptr);
    bool cancelled = false, sawProgress = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (cancelled || !thread.isRunning())
            return;
        if (thread.GetProgress() > 0) {
            sawProgress = true;
            cancelled = true;
            QTest::mouseClick(frm.cancelButton(), Qt::LeftButton);
        }
    });
    watcher.start(2);
    frm.exec();
    watcher.stop();
    EXPECT_TRUE(sawProgress) << "the encoder reported no progress before it ended";
    EXPECT_EQ(frm.m_nRet, 0);
    EXPECT_TRUE(thread.isFinished());
    EXPECT_FALSE(QFile::exists(out)) << "a cancelled copy is deleted";
    EXPECT_EQ(frm.percentText(), QStringLiteral("0.0%"));
}

// The window wears the skin of the program's other progress windows (the import's): the same
// picture behind it, not a plain fill.
TEST_F(ReverseConvert, TheWindowWearsTheSkinOfTheOtherProgressWindows) {
    const QString savedImages = g_strImagesDir;
    g_strImagesDir = ProgramDataDir() + "Images/";
    ASSERT_FALSE(SkinImage(QStringLiteral("ConvertBK.png")).isNull()) << g_strImagesDir.toStdString();
    ce::ThreadReverseConvert thread(QString::fromStdString(dir.file("none.mp4")),
                                    QString::fromStdString(dir.file("out.mp4")));
    ce::TfrmReverseConvert reverse(&thread, nullptr);
    TfrmLoadFile import(nullptr);
    ASSERT_EQ(reverse.size(), import.size());
    const QImage a = reverse.grab().toImage(), b = import.grab().toImage();
    // Points of the background beside the controls: the right margin and the top corners' inside.
    for (const QPoint at :
         {QPoint(a.width() - 10, a.height() / 2), QPoint(a.width() - 12, 8), QPoint(12, 8)}) {
        SCOPED_TRACE(at.x());
        EXPECT_EQ(a.pixelColor(at).name(), b.pixelColor(at).name());
        EXPECT_NE(a.pixelColor(at).name(), QStringLiteral("#24201a")) << "the plain fill";
    }
    g_strImagesDir = savedImages;
}

TEST_F(ReverseConvert, AMissingSourceFailsAndLeavesNothing) {
    const QString out = QString::fromStdString(dir.file("none.mp4"));
    EXPECT_EQ(ce::RunReverseConversion(QString::fromStdString(dir.file("missing.mp4")), out, nullptr), 0);
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace ReverseConvertTest_cpp
