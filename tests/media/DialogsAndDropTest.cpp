// The import dialogs at a changed display scale, and files dropped on a window.
#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "core/ProductInfo.h"
#include "media/AddFileFailedFrm.h"
#include "media/FileDropTarget.h"
#include "media/FileInfoFrm.h"
#include "media/LoadFileFrm.h"
#include "widgets/ShadowFrm.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace DialogsAndDropTest_cpp {

namespace {

// Puts the global scale back when the test leaves its scope. An ASSERT that returns early runs the
// destructor too, so a scale of 1.5 can't leak into the tests that follow.
struct FactorGuard {
    double saved = g_fDPI;
    ~FactorGuard() { g_fDPI = saved; }
};

// The shadow window reaches 6 px past the dialog on each side, so a 560 x 240 dialog has a 572 x
// 252 shadow. The margin stays 6 px at scale 1.5 too: the same helper checks both scales.
QRect shadowFor(const QWidget* dialog) {
    return dialog->geometry().adjusted(-6, -6, 6, 6);
}

} // namespace

// Takes three dialogs through one script: build and show at scale 1.0, switch to 1.5 while
// visible, then hide. After each stage the size of the dialog and the state of its shadow window
// are compared with what the scale asks for.
TEST(ImportDialogs, FollowAScaleChangeWithTheirShadowsAndCorners) {
    FactorGuard factor;
    QWidget owner;
    owner.resize(1200, 900);
    owner.show();
    struct Case {
        const char* name;
        QSize design;
        std::function<std::unique_ptr<QDialog>()> make;
        std::function<TfrmShadow*(QDialog*)> shadow;
        std::function<void(QDialog*)> scaleChanged;
    };
    // The rows hold factories instead of finished dialogs, because the scale must be back at 1.0
    // before a dialog is built. Shadow() and ScaleChanged() are reached through a cast to the
    // concrete class, so each cast must match the type its own row makes.
    const Case cases[] = {
        {"progress",
         {560, 240},
         [&] { return std::unique_ptr<QDialog>(new TfrmLoadFile(&owner)); },
         [](QDialog* d) { return static_cast<TfrmLoadFile*>(d)->Shadow(); },
         [](QDialog* d) { static_cast<TfrmLoadFile*>(d)->ScaleChanged(); }},
        {"failures",
         {560, 280},
         [&] { return std::unique_ptr<QDialog>(new TfrmAddFileFailed(&owner)); },
         [](QDialog* d) { return static_cast<TfrmAddFileFailed*>(d)->Shadow(); },
         [](QDialog* d) { static_cast<TfrmAddFileFailed*>(d)->ScaleChanged(); }},
        {"file information",
         {470, 640},
         [&] { return std::unique_ptr<QDialog>(new TfrmFileInfo(&owner)); },
         [](QDialog* d) { return static_cast<TfrmFileInfo*>(d)->Shadow(); },
         [](QDialog* d) { static_cast<TfrmFileInfo*>(d)->ScaleChanged(); }},
    };
    for (const Case& c : cases) {
        // The row before left the scale at 1.5; without this reset the next dialog would not open
        // at its design size.
        g_fDPI = 1.0;
        std::unique_ptr<QDialog> dialog = c.make();
        dialog->setModal(false);
        dialog->show();
        QCoreApplication::processEvents();
        TfrmShadow* shadow = c.shadow(dialog.get());
        ASSERT_NE(shadow, nullptr) << c.name;
        EXPECT_EQ(dialog->size(), c.design) << c.name;
        EXPECT_TRUE(shadow->isVisible()) << c.name;
        EXPECT_EQ(shadow->geometry(), shadowFor(dialog.get())) << c.name;

        // Changing the global does not resize an open dialog by itself here; the ScaleChanged()
        // call after it applies the new factor. 560 x 240 becomes 840 x 360, and 470 x 640 becomes
        // 705 x 960.
        g_fDPI = 1.5;
        c.scaleChanged(dialog.get());
        const QSize scaled(qRound(c.design.width() * 1.5), qRound(c.design.height() * 1.5));
        EXPECT_EQ(dialog->size(), scaled) << c.name;
        EXPECT_EQ(shadow->geometry(), shadowFor(dialog.get())) << c.name;
        // The shadow's picture has to be made anew at the new size; a moved window with the old
        // picture would pass the geometry check but fail here.
        EXPECT_EQ(shadow->shadowImage().size(), shadow->size()) << c.name;
        // Still centred on its owner.
        EXPECT_LE((dialog->geometry().center() - owner.geometry().center()).manhattanLength(), 2) << c.name;
        // An empty mask means the dialog has no shaped outline, and then the corner checks don't
        // apply.
        if (!dialog->mask().isEmpty()) {
            // The round shape reaches one pixel past the right and bottom edges.
            EXPECT_EQ(dialog->mask().boundingRect().size(), scaled + QSize(1, 1)) << c.name;
            // A rounded corner leaves the very corner pixel out.
            EXPECT_FALSE(dialog->mask().contains(QPoint(0, 0))) << c.name;
        }
        dialog->hide();
        EXPECT_FALSE(shadow->isVisible()) << c.name;
    }
}

TEST(ImportDialogs, FailureListClosesFromItsCloseBoxAndLinksToSupport) {
    const QString savedIni = g_strProductIni;
    QTemporaryDir dir;
    g_strProductIni = dir.filePath("Product.ini");
    {
        // The inner block closes the file at its end, so the text is on disk before
        // CustomerServiceUrl() reads it.
        QFile f(g_strProductIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The blanks around the address are deliberate: the expected value below has none, so the
        // reader must trim them.
        f.write("[Product]\r\nCustomerServiceURL= https://help.example.test/ask \r\n");
    }
    EXPECT_EQ(TfrmAddFileFailed::CustomerServiceUrl(), "https://help.example.test/ask");
    g_strProductIni = dir.filePath("missing.ini");
    // The same page the Help menu's contact item falls back on.
    EXPECT_EQ(TfrmAddFileFailed::CustomerServiceUrl(), QString::fromLatin1(kDefaultCustomerServiceUrl));
    g_strProductIni = savedIni;

    TfrmAddFileFailed failed(nullptr);
    // With a .qlv file in the list the convert button is expected to show, which the checks on its
    // position need.
    failed.AddFailedFile("/m/a.qlv");
    failed.setModal(false);
    failed.show();
    auto* close = failed.findChild<QPushButton*>("btnFrmClose");
    auto* convert = failed.findChild<QPushButton*>("btnOpenConvert");
    auto* ok = failed.findChild<QPushButton*>("btnOK");
    ASSERT_TRUE(close && convert && ok);
    EXPECT_TRUE(convert->isVisible());
    // QRect::right() is the last pixel inside, so right() + 1 is the first one past the button; 10
    // px of gap then lead to the convert button.
    EXPECT_EQ(ok->geometry().right() + 1 + 10, convert->x()); // OK moved to its left
    QSignalSpy finished(&failed, &QDialog::finished);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1);
    // Leaving by the close box must not count as a wish to open the converter.
    EXPECT_FALSE(failed.m_bOpenConvert);
}

TEST(FileDropTarget, TakesFilesDroppedOnTheWindowOrAChildThatTakesNoDrops) {
    QWidget window;
    window.setAcceptDrops(true);
    window.resize(400, 300);
    // The child never calls setAcceptDrops, yet a drag sent straight to it has to be accepted on
    // the window's behalf.
    auto* child = new QWidget(&window);
    child->setGeometry(10, 10, 100, 100);
    window.show();
    QStringList got;
    int calls = 0;
    new TFileDropTarget(&window, [&](const QStringList& paths) {
        got = paths;
        ++calls;
    });
    QMimeData files;
    // Three addresses go in and two paths must come out: the web address is left out, while the
    // folder with a blank in its name is kept, in the given order.
    files.setUrls({QUrl::fromLocalFile("/m/one.mp4"), QUrl("https://example.test/x.mp4"),
                   QUrl::fromLocalFile("/m/two dir")});
    QMimeData text;
    text.setText("not a file");

    struct Case {
        QWidget* target;
        QMimeData* mime;
        bool accepted;
    };
    const Case cases[] = {{&window, &files, true}, {child, &files, true}, {&window, &text, false}};
    for (const Case& c : cases) {
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, c.mime, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, so the accepted flag can be read straight afterwards.
        QCoreApplication::sendEvent(c.target, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
    }
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(calls, 0); // runs once the drop has returned
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, (QStringList{"/m/one.mp4", "/m/two dir"}));
}

} // namespace DialogsAndDropTest_cpp
