// Temporary: screenshots of the panel (not committed).
#include "clipedit/ClipEditPanel.h"
#include "clipedit/SliderRow.h"
#include "shell/EditingWindow.h"
#include "timeline/TimelineEngine.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QLabel>
#include <QLineEdit>

using namespace editing;
using ce::EditTab;
using ce::Member;

namespace {
// Drives the real main window and saves what it shows as PNG files. Saving does not create
// folders, so /tmp/ce has to exist beforehand.
struct Shots : EditingWindow {
    ce::TClipEditPanel* panel() const { return w->ClipEditPanel(); }
    void shot(const char* name) {
        // Pending events run first, then 300 ms more, so that layout and repaints are done before
        // the window is grabbed.
        QApplication::processEvents();
        QTest::qWait(300);
        w->grab().save(QStringLiteral("/tmp/ce/%1.png").arg(QLatin1String(name)));
    }
    // Closes an edit still in progress, so each item opens from a closed panel.
    void open(TImageVideo* item) {
        if (panel()->IsInEditStatus())
            panel()->CloseEdit(true);
        TimelineHost::instance()->OpenEditPanel(item);
    }
    // Selecting all makes the typed text replace the old value; Return ends the entry as a user
    // would. Callers switch to the row's tab first.
    void type(Member m, const char* text) {
        QLineEdit* box = panel()->slider(m)->valueBox();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
        QTest::keyClick(box, Qt::Key_Return);
    }
};
} // namespace

TEST_F(Shots, Take) {
    // Skipped unless CE_SHOTS is set to something; an empty value skips too.
    if (qEnvironmentVariableIsEmpty("CE_SHOTS"))
        GTEST_SKIP();
    w->resize(1600, 1000);
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    g_nSeekTime = 0;
    TImageVideo* pip = add(fileTile(media().clip, 2 * S, false, false), Material_TYPE_PICTUREINVIDEO);
    tl::MaterialTile t = fileTile(media().picture, S, false, true);
    t.FnType = Material_TYPE_FILTER;
    t.FstrDisplayText = QStringLiteral("Warm film");
    // In microseconds: the filter goes in half a second after the start, over the two-second
    // clips.
    g_nSeekTime = 500000;
    TImageVideo* filter = add(t);
    open(clip);
    shot("video_tab");
    panel()->SorterViewItemSelect(EditTab::ColorMix);
    shot("video_colour");
    open(pip);
    shot("pip_video");
    panel()->SorterViewItemSelect(EditTab::Beauty);
    type(Member::BeautyBlur, "60");
    shot("pip_beauty");
    open(filter);
    shot("filter");
    open(clip);
    panel()->SorterViewItemSelect(EditTab::ColorMix);
    type(Member::Contrast, "90");
    type(Member::Vignette, "100");
    // The two typed values change the picture, so the player gets a further second to render
    // before its frame is saved.
    QTest::qWait(1000);
    shot("contrast_vignette");
    qobject_cast<PlayerWidget*>(w->pnPlay)->frame().save("/tmp/ce/player_frame.png");
}
