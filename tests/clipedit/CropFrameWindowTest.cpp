// The crop window opened from the real main window shows the frame the clip shows at the play
// head, decoded exactly (not the key frame before it) for a forward, a cut, a reversed, an
// anamorphic and a turned clip with long groups of pictures, each telling its own frame number. A
// keep-aspect crop is stored with the picture's ratio in source pixels whatever way the rectangle
// got its size, it fills a 16:9 project's frame, and a 1080p export of it has no dark edge. The
// window always shows the crop of the clip the edit commands act on.
#include "clipedit/ClipEditPanel.h"
#include "clipedit/MaterialChangeFrm.h"
#include "clipedit/MaterialCommands.h"
#include "clipedit/RegionRectWidgets.h"
#include "media/ProbeMediaInfo.h"
#include "shell/EditingWindow.h"
#include "shell/ExportDialogDriver.h"
#include "support/MaterialChangeDriver.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "timeline/TimelineEngine.h"
#include "widgets/RdImageButton.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QThreadPool>
#include <cmath>

namespace CropFrameWindowTest_cpp {

using namespace editing;
using ce::TfrmMaterialChange;

namespace {

constexpr int kFps = 25;

// The index in binary across the picture: column b (an eighth of the width) is white when bit b
// of the frame number is set (read back by vetest::readFrameIndex at any size).
const std::string kIndex = "format=yuv420p,geq=lum='if(bitand(N,pow(2,floor(X*8/W))),235,16)':cb=128:cr=128";
// One key frame in the whole clip (250 frames a group, none at the index's big changes), B-frames:
// a key frame shown for an asked time is seconds off.
const std::vector<std::string> kLongGop = {"-c:v", "libx264", "-preset", "veryfast",      "-crf", "12", "-g",
                                           "250",  "-bf",     "2",       "-sc_threshold", "0",    "-an"};

struct Sources {
    vetest::TempDir dir;
    std::string plain, anamorphic, turned, hd, hdAnamorphic, hdTurned, hdIndex;
    bool ok = false;
    Sources() {
        plain = dir.file("index.mp4");
        anamorphic = dir.file("index-sar.mp4");
        turned = dir.file("index-phone.mp4");
        hd = dir.file("grey1080.mp4");
        hdAnamorphic = dir.file("grey1080-sar.mp4");
        hdTurned = dir.file("grey1080-phone.mp4");
        hdIndex = dir.file("index1080.mp4");
        const std::string stored = dir.file("index-stored.mp4");
        auto make = [&](const std::string& size, const std::string& filter, const std::string& out) {
            std::vector<std::string> args = {"-f",  "lavfi", "-i", "color=c=black:s=" + size + ":r=25:d=8",
                                             "-vf", filter};
            args.insert(args.end(), kLongGop.begin(), kLongGop.end());
            args.push_back(out);
            return vetest::runFfmpeg(args);
        };
        ok = make("128x72", kIndex, plain) &&
             // Stored 96 × 72 with pixels 4:3 wide: shown 128 × 72.
             make("96x72", kIndex + ",setsar=4/3", anamorphic) &&
             // A phone's clip: stored turned a quarter, shown upright by its display matrix.
             make("128x72", kIndex + ",transpose=1", stored) &&
             vetest::runFfmpeg({"-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=90", turned}) &&
             // A light grey 1080p clip: any dark column or row at an edge of the export is a bar.
             vetest::runFfmpeg({"-f", "lavfi", "-i", "color=c=0xC0C0C0:s=1920x1080:r=25:d=1", "-c:v",
                                "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", hd}) &&
             // The same shown 1920 × 1080 from 1440 × 1080 pixels 4:3 wide, and shown upright
             // 1080 × 1920 by a display matrix.
             vetest::runFfmpeg({"-f", "lavfi", "-i", "color=c=0xC0C0C0:s=1440x1080:r=25:d=1", "-vf",
                                "setsar=4/3", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                "yuv420p", hdAnamorphic}) &&
             vetest::runFfmpeg({"-i", hd, "-c", "copy", "-metadata:s:v:0", "rotate=90", hdTurned}) &&
             // The index at 1080p with one key frame: the walk to a frame seconds in takes a while,
             // so a second ask or a close comes while the first is still decoded.
             make("128x72", kIndex + ",scale=1920:1080:flags=neighbor", hdIndex);
        std::remove(stored.c_str());
    }
};

const Sources& sources() {
    static const Sources s;
    return s;
}

// A library tile of a file as the library's import makes it (display size, rotation, aspect).
tl::MaterialTile importedTile(const std::string& path) {
    tl::MaterialTile t;
    t.FnType = Material_TYPE_VIDEO;
    BuildImportRecord(QString::fromStdString(path), t.FAddVideoInfo);
    t.strMaterialPath = t.FAddVideoInfo.strPath;
    t.FstrDisplayText = t.strMaterialPath.section('/', -1);
    return t;
}

int indexOf(const QImage& picture) {
    if (picture.isNull())
        return -1;
    const QImage p = picture.convertToFormat(QImage::Format_ARGB32);
    return vetest::readFrameIndex(p.constBits(), p.width(), p.height(), int(p.bytesPerLine()));
}

// How far a crop's shape in source pixels is from the ratio: the width it has less the width the
// ratio gives its height (pixels of a width × height picture).
double ratioError(const SLIDE_RECT& crop, double width, double height, double ratio) {
    return (crop.Right - crop.Left) * width - (crop.Bottom - crop.Top) * height * ratio;
}

struct CropFrame : EditingWindow {
    ce::TClipEditPanel* panel() const { return w->ClipEditPanel(); }
    // Selects an item with a click; the edit panel that the click opens is closed again.
    void select(TImageVideo* item, Qt::KeyboardModifiers mods = {}) {
        const TVideoItem& v = item->VideoItemInfo();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods,
                          at((v.nStartTimeLine + v.nEndTimeLine) / 2, item->TimeLineItem()));
        if (panel()->IsInEditStatus())
            panel()->CloseEdit(true);
    }
    void seek(int64_t t) {
        g_nSeekTime = t;
        if (tl::TransportPort* transport = tl::transport())
            transport->SeekToTime(true, t);
    }
    // The crop window opened with the tool bar's button; act runs once its still picture shows.
    // False when the window did not open.
    bool inCropWindow(std::function<void(TfrmMaterialChange*)> act) {
        bool ran = false;
        paneltest::whenMaterialChangeShows(w, [&](TfrmMaterialChange* win) {
            ran = true;
            ASSERT_TRUE(awaitStill(win)) << "no still picture";
            ASSERT_FALSE(win->StillPicture().isNull()) << "no still picture";
            act(win);
        });
        QTest::mouseClick(w->btnCrop, Qt::LeftButton);
        return ran;
    }
    // The still is decoded off the window's thread: true once the newest ask was answered.
    static bool awaitStill(TfrmMaterialChange* win) {
        return QTest::qWaitFor([&] { return !win->StillPending(); }, 20000);
    }
    static QPushButton* buttonOf(TfrmMaterialChange* win, const char* name) {
        return win->findChild<QPushButton*>(QLatin1String(name));
    }
    static QCheckBox* keepAspect(TfrmMaterialChange* win) {
        return win->findChild<QCheckBox*>(QStringLiteral("imgKeepAspect"));
    }
    // Reverse play ticked in the clip's panel (its progress window makes the reversed copy), OK.
    void reverse(TImageVideo* clip) {
        const TVideoItem& v = clip->VideoItemInfo();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          at((v.nStartTimeLine + v.nEndTimeLine) / 2, clip->TimeLineItem()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000));
        QTest::mouseClick(panel()->findChild<QCheckBox*>(QStringLiteral("btnReversePlay")), Qt::LeftButton);
        ASSERT_NE(clip->VideoEditInfo()->bReversePlay, 0);
        QTest::mouseClick(panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit")),
                          Qt::LeftButton);
        ASSERT_FALSE(panel()->IsInEditStatus());
    }
};

} // namespace

// The still picture at the play head's place in the clip, and again after a click on the window's
// play bar: the frame the clip shows there. Each source has one key frame (at 0 s), so the key
// frame before the time reads 0.
TEST_F(CropFrame, TheStillIsTheExactFrameAtTheAskedTime) {
    ASSERT_TRUE(sources().ok);
    struct Case {
        const char* name;
        const std::string* file;
        int64_t cutFrom, cutTo; // 0, 0: uncut
        bool reversed;
        int64_t into; // the play head's place in the clip
        int want;     // the source frame shown there
    } cases[] = {
        {"forward", &sources().plain, 0, 0, false, 5200000, 130},
        {"forward cut 2-6 s", &sources().plain, 2 * S, 6 * S, false, 2 * S, 100},
        // Played backwards from source 6 s: 2 s into it the source's last frame before 4 s.
        {"reversed cut 2-6 s", &sources().plain, 2 * S, 6 * S, true, 2 * S, 4 * kFps - 1},
        {"anamorphic", &sources().anamorphic, 0, 0, false, 3400000, 85},
        {"turned by its display matrix", &sources().turned, 0, 0, false, 6200000, 155},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(editor().DeleteItems(itemsOf(Material_TYPE_VIDEO)) ||
                    itemsOf(Material_TYPE_VIDEO).isEmpty());
        g_nSeekTime = 0;
        TImageVideo* clip = add(importedTile(*c.file));
        ASSERT_TRUE(clip);
        const int64_t start = clip->VideoItemInfo().nStartTimeLine;
        if (c.cutTo > 0) {
            ASSERT_TRUE(editor().TrimItem(clip, false, start + c.cutTo));
            ASSERT_TRUE(editor().TrimItem(clip, true, start + c.cutFrom));
        }
        if (c.reversed)
            ASSERT_NO_FATAL_FAILURE(reverse(clip));
        select(clip);
        ASSERT_EQ(g_SelectVideoTimeLineItem, clip);
        seek(clip->VideoItemInfo().nStartTimeLine + c.into);
        ASSERT_TRUE(inCropWindow([&](TfrmMaterialChange* win) {
            EXPECT_EQ(win->PreviewTime(), c.into);
            EXPECT_EQ(win->StillTime(), c.into);
            EXPECT_EQ(indexOf(win->StillPicture()), c.want) << "at " << c.into << " µs into the clip";
            // A click on the play bar three quarters along: the frame at the bar's new time.
            QWidget* bar = win->findChild<QWidget*>(QStringLiteral("imgPlaybarBottom"));
            ASSERT_TRUE(bar);
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2));
            const int64_t t = win->PreviewTime();
            ASSERT_GT(t, 0);
            // The source frame shown t into the clip: frames lie on the 25 fps grid of the cut.
            const int64_t cutFrom = c.cutTo > 0 ? c.cutFrom : 0;
            const int64_t cutTo = c.cutTo > 0 ? c.cutTo : 8 * S;
            const int want = c.reversed ? int((cutTo - t) * kFps / S - ((cutTo - t) * kFps % S == 0 ? 1 : 0))
                                        : int((cutFrom + t) * kFps / S);
            ASSERT_TRUE(awaitStill(win));
            EXPECT_EQ(win->StillTime(), t);
            EXPECT_EQ(indexOf(win->StillPicture()), want) << "after the bar's click, at " << t << " µs";
            win->btnFrmCloseClick();
        })) << "the window did not open";
    }
}

// Two clicks on the play bar in a row, the second before the first's still came: the still shown
// is the second click's frame, and the first's, however late it comes, never replaces it.
TEST_F(CropFrame, TwoClicksInARowShowTheSecondClicksFrame) {
    ASSERT_TRUE(sources().ok);
    for (const std::string* file : {&sources().plain, &sources().hdIndex}) {
        SCOPED_TRACE(*file);
        ASSERT_TRUE(editor().DeleteItems(itemsOf(Material_TYPE_VIDEO)) ||
                    itemsOf(Material_TYPE_VIDEO).isEmpty());
        g_nSeekTime = 0;
        TImageVideo* clip = add(importedTile(*file));
        ASSERT_TRUE(clip);
        select(clip);
        seek(clip->VideoItemInfo().nStartTimeLine);
        ASSERT_TRUE(inCropWindow([&](TfrmMaterialChange* win) {
            QWidget* bar = win->findChild<QWidget*>(QStringLiteral("imgPlaybarBottom"));
            ASSERT_TRUE(bar);
            QList<int64_t> shown; // the time of each still shown from now on
            QObject::connect(win, &TfrmMaterialChange::stillShown, win,
                             [&] { shown.append(win->StillTime()); });
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2));
            const int64_t first = win->PreviewTime();
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 4, bar->height() / 2));
            const int64_t second = win->PreviewTime();
            ASSERT_NE(first, second);
            EXPECT_TRUE(win->StillPending());
            ASSERT_TRUE(awaitStill(win));
            // Both decodes ended and every answer delivered: a late first one had its chance.
            ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            EXPECT_EQ(shown, QList<int64_t>{second});
            EXPECT_EQ(win->StillTime(), second);
            EXPECT_EQ(indexOf(win->StillPicture()), int(second * kFps / S));
            win->btnFrmCloseClick();
        }));
    }
}

// The window closed (Cancel) while a still is decoded seconds away from its key frame: the window
// goes at once, the worker ends on its own without reaching it (AddressSanitizer watches), and the
// window opened again shows its exact frame.
TEST_F(CropFrame, ClosingWhileTheStillIsDecodedIsClean) {
    ASSERT_TRUE(sources().ok);
    TImageVideo* clip = add(importedTile(sources().hdIndex));
    ASSERT_TRUE(clip);
    select(clip);
    seek(clip->VideoItemInfo().nStartTimeLine);
    ASSERT_TRUE(inCropWindow([&](TfrmMaterialChange* win) {
        QWidget* bar = win->findChild<QWidget*>(QStringLiteral("imgPlaybarBottom"));
        ASSERT_TRUE(bar);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 7 / 8, bar->height() / 2));
        ASSERT_TRUE(win->StillPending());
        QTest::mouseClick(buttonOf(win, "btnCancel"), Qt::LeftButton);
    }));
    EXPECT_EQ(ce::ActiveMaterialChange(), nullptr) << "the window is gone";
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    seek(clip->VideoItemInfo().nStartTimeLine + 5 * S);
    ASSERT_TRUE(inCropWindow([&](TfrmMaterialChange* win) {
        EXPECT_EQ(indexOf(win->StillPicture()), 5 * kFps);
        win->btnFrmCloseClick();
    }));
}

// Keep aspect on: whatever way the rectangle got its size, OK stores a crop of the picture's ratio
// in its shown source pixels (to a pixel; an anamorphic clip's pixels widened, a turned clip's
// turned), and the cropped picture takes the project's 16:9 frame at that shape: the whole frame
// for a 16:9 picture.
TEST_F(CropFrame, AKeepAspectCropHasThePicturesRatioOnEveryPath) {
    ASSERT_TRUE(sources().ok);
    using Act = std::function<void(ce::TSelectCrop*)>;
    auto drag = [](ce::TSelectCrop* crop, QPoint from, QPoint by) {
        QTest::mousePress(crop, Qt::LeftButton, {}, from);
        QTest::mouseMove(crop, from + by);
        QTest::mouseRelease(crop, Qt::LeftButton, {}, from + by);
    };
    struct Case {
        const char* name;
        SLIDE_RECT stored; // the crop before the window opens (all 0: none)
        Act act;
    } cases[] = {
        {"bottom right corner",
         {},
         [&](ce::TSelectCrop* c) {
             drag(c, {c->width() - 5, c->height() - 5}, {-c->width() / 4 - 3, -40});
         }},
        {"top left corner",
         {},
         [&](ce::TSelectCrop* c) {
             drag(c, {5, 5}, {c->width() / 5 + 1, c->height() / 3});
         }},
        {"left edge",
         {},
         [&](ce::TSelectCrop* c) {
             drag(c, {4, c->height() / 2}, {c->width() / 7, 0});
         }},
        {"top edge",
         {},
         [&](ce::TSelectCrop* c) {
             drag(c, {c->width() / 2, 4}, {0, c->height() / 5 + 1});
         }},
        {"bottom edge up",
         {},
         [&](ce::TSelectCrop* c) {
             drag(c, {c->width() / 2, c->height() - 4}, {0, -c->height() / 3});
         }},
        {"corner, then moved into a corner of the picture",
         {},
         [&](ce::TSelectCrop* c) {
             drag(c, {c->width() - 5, c->height() - 5}, {-c->width() / 3, -c->height() / 3});
             drag(c, {c->width() / 2, c->height() / 2}, {37, 500}); // held at the bottom
         }},
        {"a corner dragged past the picture's edge",
         {0.3f, 0.3f, 0.7f, 0.7f},
         [&](ce::TSelectCrop* c) {
             drag(c, {5, 5}, {-900, -300});
         }},
        {"a stored crop of another shape, OK untouched", {0.1f, 0.1f, 0.9f, 0.85f}, [](ce::TSelectCrop*) {}},
    };
    const struct Source {
        const char* name;
        const std::string* file;
        int width, height; // shown (an anamorphic picture at its stored width)
    } kinds[] = {{"1080p", &sources().hd, 1920, 1080},
                 {"anamorphic 1080p", &sources().hdAnamorphic, 1440, 810},
                 {"turned 1080p", &sources().hdTurned, 1080, 1920}};
    for (const Source& k : kinds) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(editor().DeleteItems(itemsOf(Material_TYPE_VIDEO)) ||
                    itemsOf(Material_TYPE_VIDEO).isEmpty());
        g_nSeekTime = 0;
        TImageVideo* clip = add(importedTile(*k.file));
        ASSERT_TRUE(clip);
        ASSERT_EQ(clip->OriginVideoWidth(), k.width);
        ASSERT_EQ(clip->OriginVideoHeight(), k.height);
        const double W = k.width, H = k.height, ratio = W / H;
        // One clip of the kind for every case: each case stores its own crop (none, or another
        // shape) and keep aspect before the window opens, so what the case before left is gone.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TVideoEditInfo e;
            CopyVideoEditInfo(clip->VideoEditInfo(), &e);
            e.rcCrop = c.stored;
            e.bKeepAspect = -1;
            ASSERT_TRUE(editor().EditItem(clip, e));
            select(clip);
            seek(S / 2);
            ASSERT_TRUE(inCropWindow([&](TfrmMaterialChange* win) {
                ASSERT_TRUE(keepAspect(win)->isChecked());
                c.act(win->selectCrop());
                QTest::mouseClick(buttonOf(win, "btnYes"), Qt::LeftButton);
            }));
            const SLIDE_RECT crop = clip->VideoEditInfo()->rcCrop;
            ASSERT_GT(crop.Right, crop.Left);
            EXPECT_LT((crop.Right - crop.Left) * W, W - 1) << "the case crops";
            EXPECT_LE(std::abs(ratioError(crop, W, H, ratio)), 1.0)
                << "stored " << (crop.Right - crop.Left) * W / ((crop.Bottom - crop.Top) * H);
            EXPECT_GE(crop.Left, 0);
            EXPECT_GE(crop.Top, 0);
            EXPECT_LE(crop.Right, 1);
            EXPECT_LE(crop.Bottom, 1);
            // The place in a 1920 × 1080 frame: the crop's shape, the whole frame for a 16:9 picture.
            const SLIDE_RECT pos = clip->rcMediaPos();
            EXPECT_LE(std::abs(ratioError(pos, 1920, 1080, ratio)), 1.0);
            EXPECT_EQ(pos.Top, 0);
            EXPECT_EQ(pos.Bottom, 1);
            if (k.width > k.height) {
                EXPECT_EQ(pos.Left, 0) << "the cropped picture fills the frame";
                EXPECT_EQ(pos.Right, 1);
            }
        }
    }
}

// A keep-aspect crop exported at 1920 × 1080: the light grey source reaches every edge of every
// frame, with no dark column at the sides nor row at the top and bottom.
TEST_F(CropFrame, A1080pExportOfAKeepAspectCropHasNoBars) {
    ASSERT_TRUE(sources().ok);
    TImageVideo* clip = add(importedTile(sources().hd));
    ASSERT_TRUE(clip);
    select(clip);
    ASSERT_TRUE(inCropWindow([&](TfrmMaterialChange* win) {
        ASSERT_TRUE(keepAspect(win)->isChecked());
        ce::TSelectCrop* c = win->selectCrop();
        // 476 of the panel's 640 pixels wide, the height following: a hair narrower than 16:9 in
        // the panel's whole pixels.
        const QPoint from(c->width() - 5, c->height() - 5), by(-c->width() / 4 - 4, -40);
        QTest::mousePress(c, Qt::LeftButton, {}, from);
        QTest::mouseMove(c, from + by);
        QTest::mouseRelease(c, Qt::LeftButton, {}, from + by);
        QTest::mouseClick(buttonOf(win, "btnYes"), Qt::LeftButton);
    }));
    ASSERT_LT(clip->VideoEditInfo()->rcCrop.Right, 0.9f) << "cropped";

    const QString folder = QString::fromStdString(sources().dir.path()) + "/Exports/";
    QDir().mkpath(folder);
    ASSERT_EQ(ExportFromWindow(w, folder, "cropped", QSize(1920, 1080)), 1) << "the export succeeds";
    const std::string file = (folder + "cropped.mp4").toStdString();
    for (const double at : {0.1, 0.5, 0.9}) {
        SCOPED_TRACE(at);
        int fw = 0, fh = 0;
        const std::vector<uint8_t> bgra = vetest::pictureAt(file, at, fw, fh);
        ASSERT_FALSE(bgra.empty());
        ASSERT_EQ(fw, 1920);
        ASSERT_EQ(fh, 1080);
        const QImage f(bgra.data(), fw, fh, fw * 4, QImage::Format_ARGB32);
        // The darkest of each of the outermost columns and rows, along its length.
        auto darkest = [&](bool column, int at) {
            int least = 255;
            for (int i = 8; i < (column ? fh : fw) - 8; i += 4)
                least = std::min(least, qGray(column ? f.pixel(at, i) : f.pixel(i, at)));
            return least;
        };
        for (const int x : {0, 1, 2, 3, fw - 4, fw - 3, fw - 2, fw - 1})
            EXPECT_GT(darkest(true, x), 175) << "a dark column at x " << x;
        for (const int y : {0, 1, fh - 2, fh - 1})
            EXPECT_GT(darkest(false, y), 175) << "a dark row at y " << y;
    }
}

// The window opens on the crop of the item the edit commands act on: a clip taken out of the
// selection with Ctrl+click is no longer it, the clip still selected is.
TEST_F(CropFrame, TheWindowShowsTheCropOfTheSelectedClip) {
    ASSERT_TRUE(sources().ok);
    TImageVideo* a = add(importedTile(sources().plain));
    g_nSeekTime = g_nTotalTime;
    TImageVideo* b = add(importedTile(sources().plain));
    ASSERT_TRUE(a && b && a != b);
    const SLIDE_RECT cropA{0.1f, 0.1f, 0.5f, 0.5f}, cropB{0.5f, 0.25f, 1.0f, 0.75f};
    for (auto [item, crop] : {std::pair{a, cropA}, std::pair{b, cropB}}) {
        TVideoEditInfo e;
        CopyVideoEditInfo(item->VideoEditInfo(), &e);
        e.rcCrop = crop;
        e.bKeepAspect = 0;
        ASSERT_TRUE(editor().EditItem(item, e));
    }
    auto shownCrop = [&]() {
        SLIDE_RECT shown{};
        EXPECT_TRUE(inCropWindow([&](TfrmMaterialChange* win) {
            shown = win->selectCrop()->rcPos();
            win->btnFrmCloseClick();
        }));
        return shown;
    };
    struct Step {
        const char* name;
        std::function<void()> select;
        SLIDE_RECT want;
    } steps[] = {
        {"a clicked", [&] { select(a); }, cropA},
        {"b clicked", [&] { select(b); }, cropB},
        {"a clicked, b added with Ctrl, a taken out with Ctrl",
         [&] {
             select(a);
             select(b, Qt::ControlModifier);
             select(a, Qt::ControlModifier);
             ASSERT_FALSE(a->Selected());
             ASSERT_TRUE(b->Selected());
         },
         cropB},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.select();
        const SLIDE_RECT got = shownCrop();
        EXPECT_NEAR(got.Left, s.want.Left, 0.01);
        EXPECT_NEAR(got.Top, s.want.Top, 0.01);
        EXPECT_NEAR(got.Right, s.want.Right, 0.01);
        EXPECT_NEAR(got.Bottom, s.want.Bottom, 0.01);
    }
}

} // namespace CropFrameWindowTest_cpp
