// Panel layout of the main window: the four panels by the resize rules, the column
// layout of the splitters, the library tab column, the timeline corner and the
// painted scroll bars of the scrolled panels.
#include "shell/MainFrm.h"

#include "media/LocalMediaList.h"

#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "core/Log.h"
#include "shell/ShellGlobals.h"
#include "timeline/TimelineView.h"
#include "timeline/ZoomPanel.h"
#include "widgets/FMScrollBar.h"
#include "widgets/HintWnd.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

namespace {
// The scrolled windows that get painted scroll bars, in the order they are made.
// Those whose panels are not built yet are skipped.
const char* const kScrolledWindows[] = {"sbOption",
                                        "sbNewSubtitleList",
                                        "sbVideoList",
                                        "sbAnimation",
                                        "sbMusic",
                                        "sbFilter",
                                        "sbOverLay",
                                        "sbText",
                                        "sbTrans",
                                        "sbCrop",
                                        "sbEditVideo",
                                        "sbTextOption",
                                        "sbTextEffect",
                                        "sbSoundEffect",
                                        "sbNewSubtitleStyle",
                                        "sbSubtitleStyle",
                                        "sbVideoHead",
                                        "sbVideoBackGround",
                                        "sbBlend",
                                        "sbMediaMask",
                                        "sbMediaAnimation",
                                        "sbVideoEffect",
                                        "sbEdit_Trans",
                                        "sbRecordAudio",
                                        "mmText",
                                        "sbEditProjectBox"};

// Wheel over a scroll box (sbVideoListMouseWheel): one line down for a turn toward
// the user, one line up otherwise; the timeline's headers follow its rows. The wheel
// is taken here, so each step scrolls once and not a second time by default.
class ScrollBoxWheel : public QObject {
public:
    // The filter is a child of the scroll box it watches, so Qt deletes it together with that box
    // and m_area cannot outlive its target.
    ScrollBoxWheel(QAbstractScrollArea* area, TfrmMain* form) : QObject(area), m_area(area), m_form(form) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel)
            return false;
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // A purely horizontal turn has no vertical delta; it is passed on, so the scroll box
        // handles it in its usual way.
        if (dy == 0)
            return false;
        // Only the sign of the delta counts: an event with -240 moves one single step down, just
        // as one with -120 does. The distance is therefore set by the scroll bar's singleStep.
        m_area->verticalScrollBar()->triggerAction(dy < 0 ? QAbstractSlider::SliderSingleStepAdd
                                                          : QAbstractSlider::SliderSingleStepSub);
        if (m_area == m_form->sbOption)
            m_form->sbOption->ReposeLeftOption();
        return true;
    }

private:
    QAbstractScrollArea* m_area;
    TfrmMain* m_form;
};

// Glyphs standing in for the tab icons until the library draws its own.
const char* const kTabGlyphs[panels::kTabCount] = {"▶", "T", "✦", "⇄", "◐", "❏", "☺", "♪"};
} // namespace

// Reads the live geometry as plain rectangles for the layout rules in panels, which compute on
// values and not on widgets. Every caller hands the result of those rules back through
// setPanelRects.
panels::PanelRects TfrmMain::panelRects() const {
    panels::PanelRects r;
    r.material = pnMaterial->geometry();
    r.player = pnPlayCtrl->geometry();
    r.edit = pnEdit->geometry();
    r.option = pnOption->geometry();
    r.playTitleHeight = 0; // the player has no separate title strip yet
    return r;
}

void TfrmMain::setPanelRects(const panels::PanelRects& r) {
    pnMaterial->setGeometry(r.material);
    pnPlayCtrl->setGeometry(r.player);
    pnEdit->setGeometry(r.edit);
    pnOption->setGeometry(r.option);
    // The recording panel shares the edit panel's place. It is looked up by name on each call, so
    // the layout also works while that panel does not exist.
    if (auto* record = findChild<QWidget*>(QStringLiteral("pnRecordAudio")))
        record->setGeometry(r.edit);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWindowSize();
    forgetTitleButtonsHover(); // they stand at the right edge, which moved
}

// Brings the panels from the size they were last laid out for to the present one. It does nothing
// until layoutPanelContents has placed the panels, because there is no earlier size to measure
// from, and nothing when the size is unchanged, so repeated calls are harmless.
void TfrmMain::applyWindowSize() {
    if (!pnMaterial || !m_bPanelsPlaced || size() == m_szLaidOut)
        return;
    // The panels follow the window as their anchors say, then the resize rules run.
    setPanelRects(panels::AnchorResize(panelRects(), m_szLaidOut, size()));
    // Stored only after AnchorResize has used the old value. Going from 1200 to 1300 wide, the
    // rule needs both numbers; the next resize then measures from 1300. Storing it earlier would
    // make the two sizes equal and the panels would not follow the window.
    m_szLaidOut = size();
    // With m_bResizeForm off only the anchors act on the panels and their controls are laid out
    // again; the resize rules are left out.
    if (m_bResizeForm)
        FormResize();
    else
        layoutControls();
}

// Runs the resize rules on the panels as they stand now, then brings everything that depends on
// their rectangles up to date. The panels must be set first, since the later steps read their
// sizes back from the widgets.
void TfrmMain::FormResize() {
    if (!pnMaterial)
        return;
    if (!m_bResizeForm)
        return;
    panels::FormState s;
    s.width = width();
    s.height = height();
    s.maxPlayer = m_bMaxPlayer;
    s.max = m_bMax;
    s.switchingMaxPlayer = m_bIsSwitchMaxPlayer;
    s.dpi = g_fDPI;
    const panels::PanelRects before = panelRects();
    const panels::PanelRects after = panels::FormResizePanels(before, s);
    setPanelRects(after);
    // The timeline's items and headers are repositioned here only if the rules gave its panel
    // another rectangle; the comparison is with the rectangle on entry to this method.
    if (after.option != before.option && sbOption) {
        sbOption->ReposeTimeLineItem();
        sbOption->ReposeLeftOption();
    }
    layoutControls();
    ResizeTabBtn();
    ShowPnConver();
    ReposlblProjectNameLeftAndWidth();
    m_bNeedRecreateText = true;
    update();
}

// Gives the library and player columns new widths at the same window width. The check and the
// layout get the same arguments, and the panels' contents are laid out again only if something
// changes.
void TfrmMain::ChangeMaterialAndPlayerSize(int nMaterialWidth, int nPlayerWidth) {
    // Nothing to do only when the columns already have these widths at this window width.
    const panels::PanelRects r = panelRects();
    if (!panels::ColumnLayoutChanges(r, nMaterialWidth, nPlayerWidth, width(), g_fDPI))
        return;
    setPanelRects(panels::ColumnLayout(r, nMaterialWidth, nPlayerWidth, width(), g_fDPI));
    layoutPanelContents();
}

// Arranges the controls inside the panels from the panels' current sizes. The first call also
// places the panels themselves; later calls leave the panel rectangles alone, so whoever changes
// those must do it before calling this.
void TfrmMain::layoutPanelContents() {
    if (!pnMaterial)
        return;
    // Runs once. Setting the flag and the laid-out size together is what lets applyWindowSize take
    // over from here, with this size as its starting point.
    if (!m_bPanelsPlaced) {
        m_bPanelsPlaced = true;
        m_szLaidOut = size();
        // The starting columns already keep the resize rules' minima and fit the window.
        panels::FormState s;
        s.width = width();
        s.height = height();
        s.dpi = g_fDPI;
        setPanelRects(panels::FormResizePanels(
            panels::InitialPanels(size(), g_nTitleBarHeight, pnMaterial->width(), g_fDPI), s));
    }
    const int upperH = pnMaterial->height();
    const int libW = pnMaterial->width();
    pnMaterial_Left->setGeometry(0, 0, pnMaterial_Left->width(), upperH);
    if (auto* tip = pnMaterial->findChild<QLabel*>(QStringLiteral("lblAddTip")))
        tip->setGeometry(pnMaterial_Left->width(), upperH / 2, libW - pnMaterial_Left->width(),
                         ScaleByDpi(24));
    // The list gets what the tab column leaves free. The lower limit keeps the width from going
    // negative: a library 60 wide with a column of 80 gives 0, not -20.
    if (sbVideoList)
        sbVideoList->setGeometry(pnMaterial_Left->width(), 0, std::max(0, libW - pnMaterial_Left->width()),
                                 upperH);
    layoutLibraryTabs();
    pnPlayHide->setGeometry(0, 0, pnPlayCtrl->width(), pnPlayCtrl->height() - ScaleByDpi(40));
    if (auto* info = pnEdit->findChild<QLabel*>(QStringLiteral("lbl_ProjectMsgView"))) {
        info->adjustSize();
        info->move(ScaleByDpi(16), ScaleByDpi(12));
    }
    const int w = pnOption->width();
    pnOptionBtn->setGeometry(0, 0, w, ScaleByDpi(40));
    sbOption->setGeometry(0, pnOptionBtn->height(), w,
                          std::max(0, pnOption->height() - pnOptionBtn->height()));
    pnZoom->move(ScaleByDpi(20), (pnOptionBtn->height() - pnZoom->height()) / 2);
    layoutOptionButtons();
    // Export button area (UpdateExportPos): the picture s(15) inside its background, the
    // label s(4) right of the picture, both on top of the background.
    auto* exportBg = pnOptionBtn->findChild<QWidget*>(QStringLiteral("btnExportBg"));
    btnExport->resize(ScaleByDpi(28), ScaleByDpi(28));
    lblExport->adjustSize();
    if (exportBg) {
        // The background grows with the caption but keeps a minimum width. Taking the numbers
        // unscaled, a caption 60 wide needs 15 + 28 + 4 + 60 + 15 = 122, which is used; one 50
        // wide needs 112 and gets 120. The caption's adjustSize above must come first, or the
        // width of an earlier text would be counted.
        exportBg->resize(std::max(ScaleByDpi(120), ScaleSize(15) + btnExport->width() + ScaleSize(4) +
                                                       lblExport->width() + ScaleSize(15)),
                         ScaleByDpi(32));
        // Placed from the right, so a longer caption extends the button to the left. Unscaled, in
        // a strip 1000 wide a button of 122 starts at 858, its picture at 873 and its caption at
        // 905.
        exportBg->move(w - ScaleByDpi(20) - exportBg->width(),
                       (pnOptionBtn->height() - exportBg->height()) / 2);
        btnExport->move(exportBg->x() + ScaleSize(15),
                        exportBg->y() + (exportBg->height() - btnExport->height()) / 2);
        lblExport->move(btnExport->x() + btnExport->width() + ScaleSize(4),
                        exportBg->y() + (exportBg->height() - lblExport->height()) / 2);
        btnExport->raise();
        lblExport->raise();
    }
    // These follow the geometry calls above because they measure their results: the tabs are
    // spread over the column's new height, and the corner cover is placed from the timeline box's
    // new rectangle.
    ResizeTabBtn();
    ShowPnConver();
    ResizePlay();
    layoutAspectSelector();
    layoutProjectControls();
}

// Creates the controls that the layout methods later find by object name, so the names set here
// must match the ones searched there. It is meant to run once: a second call would add another set
// under the same names, and findChild would return just one of each pair.
void TfrmMain::createFrameControls() {
    // Nothing of the frame's own surface may be dragged through a panel: a press on a
    // panel's empty part stays there instead of moving the window.
    for (QWidget* p : {pnMaterial, pnPlayCtrl, pnEdit, pnOption})
        p->setAttribute(Qt::WA_NoMousePropagation);
    for (QWidget* p : {pnMaterial, pnPlayCtrl, pnEdit, pnOption})
        p->setCursor(Qt::ArrowCursor); // the frame's sizing cursors stop at the panels
    // Without tracking, Qt sends move events only while a button is held, and the frame could not
    // react to a pointer that merely passes over it.
    setMouseTracking(true);
    pnTitle->setMouseTracking(true);

    // Hints: dark boxes with light text in the interface font, up until the pointer leaves.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::ToolTipBase, QColor(0x1F, 0x1F, 0x1F));
    palette.setColor(QPalette::ToolTipText, QColor(0xC4, 0xC4, 0xC4));
    QApplication::setPalette(palette);
    QFont hintFont = QToolTip::font();
    // The interface font comes first and the previous hint font's family stays behind it as a
    // fallback for characters or systems that lack the first.
    hintFont.setFamilies({g_strUIFontName, hintFont.family()});
    QToolTip::setFont(hintFont);
    SetHintHidePause(600000);

    // Library tab column: a background shape per tab, its icon and its label.
    const auto& shapes = panels::TabShapeNames();
    const auto& icons = panels::TabIconNames();
    // Shape name, icon name and glyph are taken by the same index, and ResizeTabBtn pairs them
    // with the label names in the same way. A tab added or moved in one list has to be added or
    // moved in all of them.
    for (int i = 0; i < panels::kTabCount; ++i) {
        auto* shape = new QWidget(pnMaterial_Left);
        shape->setObjectName(QString::fromLatin1(shapes[i]));
        shape->lower();
        auto* icon = new QLabel(QString::fromUtf8(kTabGlyphs[i]), pnMaterial_Left);
        icon->setObjectName(QString::fromLatin1(icons[i]));
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("color:#9C9C9C;font-size:16px;"));
        icon->resize(ScaleByDpi(24), ScaleByDpi(24));
    }
    for (const char* name : panels::TabBadgeNames()) {
        auto* badge = new QLabel(QStringLiteral("new"), pnMaterial_Left);
        badge->setObjectName(QString::fromLatin1(name));
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(
            QStringLiteral("color:white;background:#FF5A28;border-radius:4px;font-size:8px;"));
        badge->resize(ScaleByDpi(20), ScaleByDpi(10));
    }
    auto* highlight = new QLabel(pnMaterial_Left);
    highlight->setObjectName(QStringLiteral("img_LeftLblTab"));
    highlight->setStyleSheet(QStringLiteral("background:#FF8728;border-radius:10px;"));
    // Hidden until SetLeftTabImage has a label to fit it to; until then it has no meaningful size
    // or place.
    highlight->hide();
    // The label is looked up, not made, here, so it must already exist. If it does not, the
    // pointer is null and ResizeTabBtn leaves the highlight out.
    m_currentLeftTab = pnMaterial_Left->findChild<QLabel*>(QStringLiteral("lblTabVideo"));

    // Background of the export button; clicking anywhere on it exports.
    auto* exportBg = new TRdImageButton(pnOptionBtn);
    exportBg->setObjectName(QStringLiteral("btnExportBg"));
    exportBg->lower();
    // The click is forwarded to the real button, so both share one handler, and a disabled
    // btnExport also ignores clicks on its background.
    connect(exportBg, &TRdImageButton::OnClick, btnExport, &QPushButton::click);

    // Corner of the timeline's scroll box, shown while its vertical bar is.
    auto* cover = new QWidget(pnOption);
    cover->setObjectName(QStringLiteral("pnCover"));
    cover->setAttribute(Qt::WA_StyledBackground);
    cover->setStyleSheet(QStringLiteral("#pnCover{background:#24201A;}"));
    cover->hide();
}

// Works in two passes: all labels are measured first, because the column layout needs every size
// at once, and then shapes, icons, labels and badges are placed. If a label is missing it returns
// before anything has been placed.
void TfrmMain::ResizeTabBtn() {
    if (!pnMaterial_Left)
        return;
    std::array<QSize, panels::kTabCount> labelSizes;
    std::array<QLabel*, panels::kTabCount> labels{};
    for (int i = 0; i < panels::kTabCount; ++i) {
        labels[i] = pnMaterial_Left->findChild<QLabel*>(QString::fromLatin1(panels::TabLabelNames()[i]));
        if (!labels[i])
            return;
        // The previous run gave the label a layout rectangle, and its text may have changed with
        // the language since, so its natural size is taken anew.
        labels[i]->adjustSize();
        labelSizes[i] = labels[i]->size();
    }
    const QSize iconSize(ScaleByDpi(24), ScaleByDpi(24));
    const QSize badgeSize(ScaleByDpi(20), ScaleByDpi(10));
    const panels::TabColumn c = panels::LayoutTabColumn(pnMaterial_Left->width(), pnMaterial_Left->height(),
                                                        iconSize, badgeSize, labelSizes, g_fDPI);
    for (int i = 0; i < panels::kTabCount; ++i) {
        if (auto* shape =
                pnMaterial_Left->findChild<QWidget*>(QString::fromLatin1(panels::TabShapeNames()[i]))) {
            shape->setGeometry(c.shapes[i]);
            shape->lower();
        }
        if (auto* icon =
                pnMaterial_Left->findChild<QLabel*>(QString::fromLatin1(panels::TabIconNames()[i]))) {
            // In the compact column icons and badges are hidden and keep their old geometry;
            // labels and shapes are placed in both forms.
            icon->setVisible(!c.compact);
            if (!c.compact)
                icon->setGeometry(c.icons[i]);
        }
        labels[i]->setGeometry(c.labels[i]);
        labels[i]->setToolTip(QString());
        if (auto* icon = pnMaterial_Left->findChild<QLabel*>(QString::fromLatin1(panels::TabIconNames()[i])))
            icon->setToolTip(labels[i]->text());
    }
    for (int b = 0; b < panels::kBadgeCount; ++b)
        if (auto* badge =
                pnMaterial_Left->findChild<QLabel*>(QString::fromLatin1(panels::TabBadgeNames()[b]))) {
            badge->setVisible(!c.compact);
            if (!c.compact) {
                badge->setGeometry(c.badges[b]);
                badge->raise();
            }
        }
    // The highlight is fitted to the label's geometry, so it has to be placed again after the
    // labels have moved.
    if (m_currentLeftTab)
        SetLeftTabImage(m_currentLeftTab);
}

// Marks the given label as the current tab and fits the highlight around it. The label is
// remembered so that ResizeTabBtn can repeat this after each layout; null leaves the present mark
// as it is.
void TfrmMain::SetLeftTabImage(QLabel* label) {
    if (!label)
        return;
    label->setStyleSheet(QStringLiteral("color:white;"));
    m_currentLeftTab = label;
    auto* highlight = pnMaterial_Left->findChild<QLabel*>(QStringLiteral("img_LeftLblTab"));
    if (!highlight)
        return;
    // The highlight is larger than the label and centred on it. Unscaled, a label of 40 x 16 at
    // (20, 100) gets a highlight of 60 x 22 at (10, 97).
    highlight->resize(label->width() + ScaleByDpi(20), label->height() + ScaleByDpi(6));
    highlight->move(label->x() + (label->width() - highlight->width()) / 2,
                    label->y() + (label->height() - highlight->height()) / 2);
    highlight->show();
    // The two are siblings, so the label is lifted above the highlight, whose opaque background
    // would otherwise hide the text.
    label->raise();
}

void TfrmMain::ShowPnConver() {
    auto* cover = pnOption ? pnOption->findChild<QWidget*>(QStringLiteral("pnCover")) : nullptr;
    if (!cover || !sbOption)
        return;
    QScrollBar* v = sbOption->verticalScrollBar();
    // isVisible is also false while a parent is hidden, so a layout made before the window is
    // shown hides the cover, and a later call has to bring it up.
    if (!v->isVisible()) {
        cover->hide();
        return;
    }
    const QSize size(v->width(), sbOption->horizontalScrollBar()->height());
    const QRect box = sbOption->geometry();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. For a box from 0 with
    // width 1000, right() is 999, and a cover 12 wide starts at 988 and ends flush with the box.
    cover->setGeometry(QRect(QPoint(box.right() + 1 - size.width(), box.bottom() + 1 - size.height()), size));
    cover->raise();
    cover->show();
}

// May be called again after more panels have been built: scroll boxes that already have a painted
// bar are recognised by their pointer and skipped, and only the new ones get a bar and a wheel
// filter.
void TfrmMain::InitAllScrollbar() {
    LoadScrollBarImage(g_strImagesDir + QStringLiteral("RES_SCROLLBAR.png"));
    if (!m_ListSrcollbar)
        m_ListSrcollbar = new QList<TFMScrollBar*>;
    for (const char* name : kScrolledWindows) {
        auto* area = findChild<QAbstractScrollArea*>(QString::fromLatin1(name));
        if (!area)
            continue;
        bool attached = false;
        for (TFMScrollBar* bar : *m_ListSrcollbar)
            attached = attached || bar->FControl == area;
        if (attached)
            continue;
        auto* bar = new TFMScrollBar();
        bar->InitScrollbar(area);
        m_ListSrcollbar->append(bar);
        // The text box keeps its own wheel behaviour. For the others the filter sits on the
        // viewport, because that is the widget that receives the wheel events of a scroll area.
        if (qstrcmp(name, "mmText") != 0)
            area->viewport()->installEventFilter(new ScrollBoxWheel(area, this));
    }
}

// Deletes the bars and then their list. Resetting the pointer makes a second call harmless and
// lets InitAllScrollbar start with a new list. The wheel filters are not touched, as they belong
// to their scroll boxes.
void TfrmMain::FreeAllScrollbar() {
    if (!m_ListSrcollbar)
        return;
    qDeleteAll(*m_ListSrcollbar);
    delete m_ListSrcollbar;
    m_ListSrcollbar = nullptr;
}
