/*
 * Checks the skin pictures in two ways. The first tests read the real picture folder and make sure
 * that each file asked for exists, can be read and has an "@2x" twin of double size. The fixture
 * then writes its own folder of coloured squares, builds a form with a few named controls and
 * calls LoadSkinImages at several densities. The colour and size a control ends with show which
 * file it took and whether that was resized. The density is a global that the loader reads, so it
 * is set before a load and restored afterwards.
 */
#include "shell/SkinImages.h"
#include "core/DataPaths.h"
#include "core/DpiScale.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include "support/QtTestApp.h"
#include <QAction>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace SkinImagesTest_cpp {

namespace {

bool isTwinName(const QString& name) {
    return name.contains("@2x") || name.contains("@2X");
}

QString twin(const QString& name) {
    const int dot = name.lastIndexOf('.');
    return name.left(dot) + "@2x" + name.mid(dot);
}

// Exact-case lookup, independent of the file system's case rules.
bool existsExactly(const QString& root, const QString& relative) {
    // The directory listing gives names as they are stored, and contains() compares case, so a
    // file "btnplay.png" does not count as "btnPlay.png" even where the system would open it.
    const QFileInfo info(root + relative);
    return info.dir().entryList(QDir::Files).contains(info.fileName());
}

QString imagesDir() {
    return ProgramDataDir() + "Images/";
}
} // namespace

TEST(SkinPictures, EveryPictureTheCodeAsksForExistsWithItsTwin) {
    EnsureTestApp();
    QStringList wanted = SkinPictureFiles();
    // Pictures loaded outside the tables: scroll-bar sprite and check boxes.
    wanted << "RES_SCROLLBAR.png"
           << "chk_Check.png"
           << "chk_NoCheck.png";
    // Keeps the test from passing on an empty or cut-down table.
    ASSERT_GT(wanted.size(), 100);
    const QString root = imagesDir();
    QStringList missing;
    // Gaps are collected rather than asserted one by one, so a single run names them all.
    for (const QString& name : wanted) {
        if (!existsExactly(root, name))
            missing << name;
        // The tables may list twins themselves; those get no second "@2x".
        if (!isTwinName(name) && !existsExactly(root, twin(name)))
            missing << twin(name);
    }
    EXPECT_TRUE(missing.isEmpty()) << root.toStdString() << " lacks " << missing.join(", ").toStdString();
}

TEST(SkinPictures, EveryRenderedPictureIsReadableAndTwinIsDoubleSize) {
    EnsureTestApp();
    QFile index(imagesDir() + "skin-index.txt");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly)) << index.fileName().toStdString();
    const QStringList names = QString::fromUtf8(index.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(names.size(), 500);
    int checked = 0;
    for (const QString& name : names) {
        // A twin is checked together with its normal picture below, not as an entry of its own.
        if (isTwinName(name))
            continue;
        const QImage one(imagesDir() + name);
        const QImage two(imagesDir() + twin(name));
        // Both null checks must come before the size check: two unreadable pictures are each 0 x
        // 0, and 0 x 0 doubled would still match.
        ASSERT_FALSE(one.isNull()) << name.toStdString();
        ASSERT_FALSE(two.isNull()) << twin(name).toStdString();
        EXPECT_EQ(two.size(), one.size() * 2) << name.toStdString();
        ++checked;
    }
    // More than 500 names with a twin for each picture leave over 250 pairs; an index holding
    // mostly twins fails here.
    EXPECT_GT(checked, 250);
}

TEST(SkinPictures, ScrollBarSpriteHasTwelveCells) {
    EnsureTestApp();
    const QImage sprite(imagesDir() + "RES_SCROLLBAR.png");
    // Twelve cells of 16 x 16 in one row: 12 * 16 = 192.
    EXPECT_EQ(sprite.size(), QSize(192, 16));
}

// A skin folder of plain pictures: normal-density files red 10 x 10, "@2x" files blue 20 x 20,
// so the test can tell which file a control ended with and whether it was resized.
class SkinLoading : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestApp();
        savedDpi = g_fDPI;
        ASSERT_TRUE(dir.isValid());
        for (const QString& name : SkinPictureFiles()) {
            const bool high = isTwinName(name);
            QImage image(high ? 20 : 10, high ? 20 : 10, QImage::Format_ARGB32);
            image.fill(high ? Qt::blue : Qt::red);
            // Picture names can contain a subfolder, and save() does not create one.
            QDir().mkpath(QFileInfo(dir.filePath(name)).path());
            ASSERT_TRUE(image.save(dir.filePath(name), name.endsWith(".bmp") ? "BMP" : "PNG"));
            // Each normal picture gets a twin on disk even if the tables don't list it, so a
            // control that stays red did so by the loader's choice and not for want of a file.
            if (!high) {
                QImage twinImage(20, 20, QImage::Format_ARGB32);
                twinImage.fill(Qt::blue);
                twinImage.save(dir.filePath(twin(name)));
            }
        }
        // Cleared here and in TearDown so that no scaled picture carries over from one test to the
        // next.
        ClearScaledPictureCache();
        form.resize(400, 300);
        // The loader finds controls by object name. Their 30 x 30 differs from both file sizes, so
        // a picture of 10 is the normal file as stored, 20 the twin as stored and 30 one resized
        // to its button.
        for (const char* name : {"btnPlay", "btnFrmClose", "btnKeyFrame_Rotate", "btnKeyFrame_Left",
                                 "btnFullScreen", "btnRestoreFullScreen", "btnZoomIn"}) {
            auto* b = new TRdImageButton(&form);
            b->setObjectName(name);
            b->resize(30, 30);
        }
        // A place away from the origin, where the other buttons stay, so the restore button can
        // only match it by being moved.
        form.findChild<QWidget*>("btnFullScreen")->move(120, 40);
        for (const char* name : {"imgMenu_FileMenu", "btnMuteWhenRecord", "imgLogo", "imgNewCorner"}) {
            auto* l = new QLabel(&form);
            l->setObjectName(name);
            l->resize(24, 24);
        }
        auto* action = new QAction(&form);
        action->setObjectName("popView_RestoreFullScreen");
    }
    void TearDown() override {
        g_fDPI = savedDpi;
        ClearScaledPictureCache();
    }
    // Gives null for a name SetUp did not create, and the tests use the result unchecked, so new
    // names must be added there first.
    TRdImageButton* button(const char* name) { return form.findChild<TRdImageButton*>(name); }
    QPixmap label(const char* name) { return form.findChild<QLabel*>(name)->pixmap(); }
    // One pixel from the middle is enough, as each test picture has a single colour.
    static QColor colour(const QPixmap& p) { return p.toImage().pixelColor(p.width() / 2, p.height() / 2); }

    double savedDpi = 1.0;
    QTemporaryDir dir;
    QWidget form;
};

TEST_F(SkinLoading, NormalDensityReadsNoTwin) {
    g_fDPI = 1.0;
    LoadSkinImages(&form, dir.path());
    // The loader leaves the folder in a global, with the closing slash that dir.path() lacks.
    EXPECT_EQ(g_strImagesDir, dir.path() + "/");
    TRdImageButton* play = button("btnPlay");
    EXPECT_EQ(play->PicNormal().size(), QSize(10, 10));
    EXPECT_EQ(colour(play->PicDisabled()), QColor(Qt::red));
    EXPECT_FALSE(play->AutoSize());
    // With AutoSize off, the 10 x 10 picture does not shrink the button.
    EXPECT_EQ(play->size(), QSize(30, 30));
    // The file menu picture is resized to its control even at 100 %.
    EXPECT_EQ(label("imgMenu_FileMenu").size(), QSize(24, 24));
    EXPECT_EQ(colour(label("imgMenu_FileMenu")), QColor(Qt::red));
    EXPECT_EQ(label("btnMuteWhenRecord").size(), QSize(10, 10));
    // The keyframe rotate button has only its normal and disabled pictures.
    EXPECT_TRUE(button("btnKeyFrame_Rotate")->PicMouseOn().isNull());
    // The label was made 24 x 24 and its picture is 10 x 10, so this size is set by the loader
    // itself.
    EXPECT_EQ(form.findChild<QLabel*>("imgNewCorner")->size(), QSize(22, 11));
}

TEST_F(SkinLoading, HighDensityTakesTwinsAsTheTablesSay) {
    for (double dpi : {1.25, 2.0}) {
        SCOPED_TRACE(dpi);
        g_fDPI = dpi;
        // The first pass turns AutoSize on, which can change button sizes; the second density must
        // start from 30 x 30 again for the sizes below to hold.
        for (auto* b : form.findChildren<TRdImageButton*>())
            b->resize(30, 30);
        LoadSkinImages(&form, dir.path());
        // Twin resized to the control, then the button takes that size.
        TRdImageButton* play = button("btnPlay");
        EXPECT_EQ(colour(play->PicNormal()), QColor(Qt::blue));
        EXPECT_EQ(play->PicNormal().size(), QSize(30, 30));
        EXPECT_TRUE(play->AutoSize());
        EXPECT_FALSE(play->Stretch());
        // The window close button keeps its normal-density pictures, resized.
        EXPECT_EQ(colour(button("btnFrmClose")->PicNormal()), QColor(Qt::red));
        EXPECT_EQ(button("btnFrmClose")->PicNormal().size(), QSize(30, 30));
        // Keyframe rotate gains hover and pressed pictures from another set; disabled stays.
        EXPECT_EQ(colour(button("btnKeyFrame_Rotate")->PicMouseOn()), QColor(Qt::blue));
        // Still 10 x 10, so the disabled state is the normal file as stored, neither doubled nor
        // resized.
        EXPECT_EQ(button("btnKeyFrame_Rotate")->PicDisabled().size(), QSize(10, 10));
        // Keyframe arrows take their twins as stored.
        EXPECT_EQ(button("btnKeyFrame_Left")->PicNormal().size(), QSize(20, 20));
        // Zoom buttons: disabled is the normal-density file resized.
        EXPECT_EQ(colour(button("btnZoomIn")->PicDisabled()), QColor(Qt::red));
        EXPECT_EQ(button("btnZoomIn")->PicDisabled().size(), QSize(30, 30));
        EXPECT_EQ(colour(label("btnMuteWhenRecord")), QColor(Qt::blue));
        EXPECT_EQ(form.findChild<QLabel*>("imgNewCorner")->width(), ScaleByDpi(22));
    }
}

TEST_F(SkinLoading, RestoreFullScreenWaitsHiddenOnTheFullScreenButton) {
    // The form has to be shown first: a child of a hidden form is never visible, and the check
    // below would prove nothing.
    form.show();
    LoadSkinImages(&form, dir.path());
    auto* restore = form.findChild<QWidget*>("btnRestoreFullScreen");
    EXPECT_FALSE(restore->isVisible());
    EXPECT_EQ(restore->pos(), QPoint(120, 40));
    EXPECT_FALSE(form.findChild<QAction*>("popView_RestoreFullScreen")->isEnabled());
}

TEST_F(SkinLoading, MissingPicturesLeaveEmptyStatesAndNoCrash) {
    // A folder with no pictures at all, so each load from it fails.
    QTemporaryDir empty;
    g_fDPI = 1.0;
    LoadSkinImages(&form, empty.path());
    EXPECT_TRUE(button("btnPlay")->PicNormal().isNull());
    EXPECT_TRUE(label("imgLogo").isNull());
    // A missing twin keeps what was loaded before it.
    QFile::remove(dir.filePath("btnPlay_Normal@2x.png"));
    g_fDPI = 1.5;
    LoadSkinImages(&form, dir.path());
    // Without its twin, the normal state stays the 10 x 10 file and is not stretched to 30 x 30;
    // the hover state next to it still gets its blue twin, so each state falls back separately.
    EXPECT_EQ(button("btnPlay")->PicNormal().size(), QSize(10, 10));
    EXPECT_EQ(colour(button("btnPlay")->PicMouseOn()), QColor(Qt::blue));
    // The button still paints (only its caption, nothing else) without pictures.
    LoadSkinImages(&form, empty.path());
    // grab() renders the widget, which runs its paint code with every picture null.
    EXPECT_FALSE(button("btnPlay")->grab().isNull());
}

} // namespace SkinImagesTest_cpp
