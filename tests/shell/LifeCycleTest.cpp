// The program's message box and the editor reset between sessions, through the real window.
#include "core/FoundationGlobals.h"
#include "core/MessageTipTypes.h"
#include "shell/LanguageFiles.h"
#include "shell/MainFrm.h"
#include "shell/NeighbourServices.h"
#include "startpage/StartPage.h"
#include "support/ShellTestSupport.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineView.h"
#include "timeline/ZoomPanel.h"
#include "widgets/FormSupport.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/RdImageButton.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace LifeCycleTest_cpp {

namespace {
// Acts once on the next modal window that comes up.
void onNextModal(const std::function<void(QWidget*)>& act) {
    // The timer is on the heap and owns itself: this function returns before the modal window
    // exists, and the ticks arrive in the event loop which that window runs. Until a visible modal
    // window is found, it keeps polling every 10 ms.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The action is captured by copy, since the caller's function object is gone by the time of
    // the first tick. Whatever that action itself refers to must still live then.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before acting, so that an action which runs events cannot trigger a second one.
        // Deletion is deferred because this code runs inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}
} // namespace

// Every message box of the program is the skinned box with its language's captions, and
// answers the result codes of its type, also when closed by its close box or by the system.
TEST(MessageBox, ShowMessageTipIsTheSkinnedBoxWithItsResultCodes) {
    IsolatedUserFolders folders;
    EnsureTestApp();
    g_strLangFile = LanguageDir() + "English.ini";
    enum Action { Yes, No, Cancel, CloseBox, SystemClose };
    // Yes means a click on btnYes whatever the type, so it answers kDlgYes for an OK box but
    // kDlgOk for OKCANCEL and CONVERT. Closing gives the type's refusal, kDlgNo or kDlgCancel; an
    // OK box has none and gives kDlgYes.
    const struct {
        int type;
        Action action;
        int result;
    } cases[] = {
        {MSGTIP_TYPE_OK, Yes, kDlgYes},
        {MSGTIP_TYPE_OK, CloseBox, kDlgYes},
        {MSGTIP_TYPE_OKCANCEL, Yes, kDlgOk},
        {MSGTIP_TYPE_OKCANCEL, SystemClose, kDlgCancel},
        {MSGTIP_TYPE_YESNOCANCEL, Cancel, kDlgCancel},
        {MSGTIP_TYPE_YESNO, No, kDlgNo},
        {MSGTIP_TYPE_YESNO, CloseBox, kDlgNo},
        {MSGTIP_TYPE_CONVERT, Yes, kDlgOk},
        {MSGTIP_TYPE_CONVERT, CloseBox, kDlgCancel},
    };
    QWidget owner;
    for (const auto& c : cases) {
        QString caption, text;
        bool skinned = false;
        // Armed before ShowMessageTip, which returns only once the box is answered. That is also
        // why the locals of this round can be captured by reference.
        onNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<TfrmMessageTip*>(modal);
            skinned = box != nullptr;
            // A foreign modal window is closed so that the call below returns and the test fails
            // on skinned instead of hanging.
            if (!box) {
                modal->close();
                return;
            }
            caption = box->btnYes->Caption();
            text = box->lblInfo->text();
            EXPECT_TRUE(box->btnFrmClose->isVisible());
            switch (c.action) {
            case Yes:
                QTest::mouseClick(box->btnYes, Qt::LeftButton);
                break;
            case No:
                QTest::mouseClick(box->btnNo, Qt::LeftButton);
                break;
            case Cancel:
                QTest::mouseClick(box->btnCancel, Qt::LeftButton);
                break;
            case CloseBox:
                QTest::mouseClick(box->btnFrmClose, Qt::LeftButton);
                break;
            case SystemClose:
                box->close();
                break;
            }
        });
        const int result = ShowMessageTip(&owner, "Question?", c.type);
        EXPECT_TRUE(skinned) << "type " << c.type;
        EXPECT_EQ(result, c.result) << "type " << c.type << " action " << c.action;
        EXPECT_EQ(text, "Question?");
        if (c.type == MSGTIP_TYPE_YESNO) {
            EXPECT_EQ(caption, FormText("frmMessageTip", "btnYes")) << "the interface language's caption";
        }
    }

    // A notice is the same box, and does not wait for an answer.
    ShowNoticeTip(&owner, "No network");
    TfrmMessageTip* notice = nullptr;
    // The notice is not modal, so activeModalWidget would not find it; the visible top-level
    // windows are searched instead.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<TfrmMessageTip*>(top); box && box->isVisible())
            notice = box;
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isModal());
    EXPECT_EQ(notice->lblInfo->text(), "No network");
    notice->btnYesClick();
    // The language file is a global, so it is cleared for the tests that follow in this process.
    g_strLangFile.clear();
}

// Every session starts from the same editor: after going back to the start page, the
// previous project's items are gone, the ruler covers 60 s from the start, zoom 363.
TEST(EditorReset, ReturningToTheStartPageResetsTheEditor) {
    IsolatedUserFolders folders;
    EnsureTestApp();
    g_strLangFile.clear();
    // Unlike onNextModal this timer keeps running, as the start page comes up twice and message
    // boxes may appear in between.
    QTimer answerer;
    answerer.setInterval(20);
    int startPages = 0;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* page = qobject_cast<TStartPage*>(modal); page && page->isVisible()) {
            // Each tick that finds the page visible counts, so the wait for exactly 2 below relies
            // on the page being gone 20 ms after the choice.
            ++startPages;
            page->ChooseNewProject(0);
        } else if (auto* box = qobject_cast<TfrmMessageTip*>(modal); box && box->isVisible()) {
            box->btnYesClick();
        }
    });
    answerer.start();
    auto* w = new TfrmMain(QStringList());
    w->resize(1400, 900);
    w->FormShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
    // Taken as the baseline instead of a fixed number of rows.
    const int rowsAtStart = int(g_ListItem->size());
    EXPECT_EQ(w->sbOption->ZoomLevel(), tl::kZoomNewProject);

    // A long clip on the main track, zoomed in and scrolled to its end.
    PTimeLineItem main = g_ListItem->at(w->sbOption->rows().FindVideoTimeLineNum());
    auto* item = new TImageVideo;
    TVideoItem v;
    v.nEndTimeLine = 600000000;
    item->RefreshVideoInfo(v);
    item->SetTimeLineItem(main);
    item->SetTimeRatio(w->sbOption->TimeRatioPtr());
    // Ownership passes to the row here; until then the item is a bare pointer.
    main->items().append(std::unique_ptr<TImageVideo>(item));
    // Called for its effect on the row list, not its result: the size check below expects a row
    // more than at the start.
    w->sbOption->rows().FindTimeLineByIndex(Material_TYPE_MUSIC, 2, kTimeLineDefaultColor);
    g_nTotalTime = v.nEndTimeLine;
    w->sbOption->RefreshImgTimeLine(g_nTotalTime, true);
    w->pnZoom->tbTimeZoom->setValue(900);
    // The maximum is read after zooming, so that it belongs to the range at zoom 900.
    w->sbOption->horizontalScrollBar()->setValue(w->sbOption->horizontalScrollBar()->maximum());
    // Without these two checks the ones after the reset could pass on an editor that was never
    // changed.
    ASSERT_GT(w->sbOption->horizontalScrollBar()->value(), 0);
    ASSERT_GT(int(g_ListItem->size()), rowsAtStart);

    w->btnFrmCloseClick(nullptr);
    // Both conditions are needed: isEditing alone may still be true from the old session, and the
    // second start page alone comes before the new one has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return startPages == 2 && w->isEditing(); }, 10000));
    EXPECT_EQ(int(g_ListItem->size()), rowsAtStart) << "the rows of an empty project, built anew";
    for (PTimeLineItem row : *g_ListItem)
        EXPECT_TRUE(!row->lstItem || row->lstItem->isEmpty()) << "nothing of the previous project";
    EXPECT_EQ(w->sbOption->ZoomLevel(), tl::kZoomNewProject);
    // The slider is checked as well as the view, since each holds its own zoom value.
    EXPECT_EQ(w->pnZoom->tbTimeZoom->value(), tl::kZoomNewProject);
    EXPECT_EQ(w->sbOption->TotalEditTime(), tl::kEmptyProjectLength);
    EXPECT_EQ(w->sbOption->horizontalScrollBar()->value(), 0);
    // The content length is 0 although the ruler still spans kEmptyProjectLength.
    EXPECT_EQ(g_nTotalTime, 0);
    // The answerer is still running here, so a message box raised on exit would be answered too.
    w->popFile_ExitAppClick(nullptr);
    delete w;
}

} // namespace LifeCycleTest_cpp
