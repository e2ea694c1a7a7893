/*
 * Shows the property panel for one timeline item at a time, from its opening to the commit or
 * cancel of its changes. popOption_EditClick commits a panel still open, fills the controls
 * through m_session, sets up the tabs and shows a page. After that a slider's applied signal runs
 * through memberApplied to the session, and a short timer redraws the preview. OK and Cancel both
 * end in CloseVideoEditCtrl, which clears the session. m_bIsInEditStatus tells that the panel is
 * open, and m_bIsSettingCtrlValue that code, not the user, is moving the sliders.
 */
#include "clipedit/ClipEditPanel.h"

#include "clipedit/AudioPageRows.h"
#include "clipedit/ChromaKeyPage.h"
#include "clipedit/KeyFramePage.h"
#include "clipedit/MediaAnimationPage.h"
#include "clipedit/MediaTilePage.h"
#include "clipedit/OtherMaterialRows.h"
#include "clipedit/PipScaleRows.h"
#include "clipedit/ScopedFlag.h"
#include "clipedit/SliderRow.h"
#include "clipedit/VideoPageRows.h"
#include "core/DataPaths.h"
#include "core/DpiScale.h"
#include "core/Log.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "widgets/DateTime2009.h"
#include "widgets/OwnWords.h"
#include "widgets/PictureUtils.h"
#include "widgets/PropertyPanelParts.h"
#include "widgets/RdImageButton.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace ce {
namespace {

constexpr const char* kPanelColour = kPropertyPanelColour;

// Video and Filter have no fixed key, as their captions depend on the item: RefreshSorterView
// words the first, readOtherMaterialWords the second.
const char* tipKeyOf(EditTab tab) {
    switch (tab) {
    case EditTab::ColorMix:
        return "btnEditVideo_TabColorMix";
    case EditTab::Beauty:
        return "btnEditVideo_TabBeauty";
    case EditTab::Audio:
        return "btnEditVideo_TabAudio";
    case EditTab::Blend:
        return "btnEditVideo_TabBlend";
    case EditTab::Mask:
        return "btnEditVideo_TabMask";
    case EditTab::MediaAnimation:
        return "btnEditVideo_TabMediaAnimation";
    case EditTab::ChromaKey:
        return "btnEditVideo_TabChromaKey";
    case EditTab::KeyFrame:
        return "btnEditVideo_TabKeyFrame";
    default:
        return "";
    }
}

// The constructor makes one label for each entry. A tab added to pageOf must be added here too,
// because RefreshSorterView counts on finding the label of every tab it keeps.
const QList<EditTab> kAllTabs = {
    EditTab::Video,          EditTab::ColorMix,  EditTab::Beauty, EditTab::Blend,    EditTab::Mask,
    EditTab::MediaAnimation, EditTab::ChromaKey, EditTab::Audio,  EditTab::KeyFrame, EditTab::Filter};

} // namespace

// Builds all pages and rows once and leaves the panel hidden; later openings only fill and lay
// them out again. The order matters in places: m_pages comes before the pages made on it, and the
// slider rows before the helpers that look them up.
TClipEditPanel::TClipEditPanel(QWidget* pnEdit, Hooks hooks) : QWidget(pnEdit), m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("pnClipEdit"));
    setProperty(kReadsOwnWordsProperty, true);
    pnEdit->installEventFilter(this); // the panel covers pnEdit at every size
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#pnClipEdit{background:%1;}").arg(QLatin1String(kPanelColour)));

    pnEdit_SorterView = PropertyPanel(this, "pnEdit_SorterView");
    for (EditTab tab : kAllTabs) {
        QLabel* l = PropertyTipLabel(pnEdit_SorterView, EditTabLabelName(tab));
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        // The labels are plain QLabels with no click signal, so their clicks are caught in
        // eventFilter.
        l->installEventFilter(this);
        l->hide();
        m_tabLabels.insert(int(tab), l);
    }
    img_SelectLine = new QWidget(pnEdit_SorterView);
    img_SelectLine->setObjectName(QStringLiteral("img_SelectLine"));
    img_SelectLine->setAttribute(Qt::WA_StyledBackground);
    img_SelectLine->setStyleSheet(QStringLiteral("background:#3D8BFF;"));
    img_SelectLine->hide();

    pnEdit_Video = PropertyPanel(this, "pnEdit_Video");
    sbEditVideo = new QScrollArea(pnEdit_Video);
    sbEditVideo->setObjectName(QStringLiteral("sbEditVideo"));
    sbEditVideo->setFrameShape(QFrame::NoFrame);
    sbEditVideo->viewport()->installEventFilter(this); // rows follow its width (eventFilter)
    sbEditVideo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbEditVideo->setStyleSheet(
        QStringLiteral("QScrollArea{background:%1;}").arg(QLatin1String(kPanelColour)));
    // Made without a parent because setWidget hands it to the scroll area, which then owns it.
    m_pages = PropertyPanel(nullptr, "pnEdit_Video_Pages");
    sbEditVideo->setWidget(m_pages);
    // The scroll area leaves the size of m_pages alone: layoutClipPanel sets its width, and
    // SorterViewItemSelect its height to that of the page shown.
    sbEditVideo->setWidgetResizable(false);

    pnEdit_Video_TabVideo = makePage("pnEdit_Video_TabVideo");
    pnEdit_Video_TabColorMix = makePage("pnEdit_Video_TabColorMix");
    pnEdit_Video_TabBeauty = makePage("pnEdit_Video_TabBeauty");
    pnEdit_Video_TabAudio = makePage("pnEdit_Video_TabAudio");
    for (Member m : {Member::Speed, Member::Rotation, Member::Opacity})
        addRow(pnEdit_Video_TabVideo, m);
    for (Member m : kColorMixRows)
        addRow(pnEdit_Video_TabColorMix, m);
    for (Member m : kBeautyRows)
        addRow(pnEdit_Video_TabBeauty, m);
    for (Member m : {Member::Volume, Member::FadeIn, Member::FadeOut})
        addRow(pnEdit_Video_TabAudio, m);
    m_keyFramePage = new KeyFramePage(m_pages, m_session,
                                      {[this](const char* key) { return text(key); }, m_hooks.playerSize});
    m_keyFramePage->hide();
    m_chromaKeyPage = new ChromaKeyPage(
        m_pages, m_session,
        {[this](const char* key) { return text(key); }, m_hooks.showPalette, m_hooks.startPick});
    m_chromaKeyPage->hide();
    m_blendPage = new MediaTilePage(MediaTilePage::Kind::Blend, m_pages, m_session);
    m_blendPage->hide();
    m_maskPage = new MediaTilePage(MediaTilePage::Kind::Mask, m_pages, m_session);
    m_maskPage->hide();
    m_animationPage = new MediaAnimationPage(m_pages, m_session,
                                             {[this](const char* key) { return text(key); },
                                              m_hooks.makeAnimationTiles, m_hooks.animationTabShown});
    m_animationPage->hide();
    auto pageText = [this](const char* key) { return text(key); };
    // The Rotation row is looked up in m_rows, so the addRow calls for the Video page must have
    // run by now; otherwise a null row would be passed.
    m_videoRows =
        new VideoPageRows(m_session, m_rows.value(int(Member::Rotation)), pageText, pnEdit_Video_TabVideo);
    m_videoRows->reverse.tileReversePath = m_hooks.tileReversePath;
    m_videoRows->reverse.rememberTile = m_hooks.rememberReverseTile;
    m_audioRows = new AudioPageRows(m_session, pageText, pnEdit_Video_TabAudio);
    m_pipRows = new PipScaleRows(m_session, {pageText, m_hooks.playerSize}, pnEdit_Video_TabVideo);

    btnEditVideo_Reset = new TRdImageButton(pnEdit_Video);
    btnEditVideo_Reset->setObjectName(QStringLiteral("btnEditVideo_Reset"));
    btnEditVideo_Reset->resize(ScaleByDpi(80), ScaleByDpi(28));
    btnEditVideo_Reset->SetStretch(true);
    btnEditVideo_Reset->SetCaptionAlign(taCenter);
    btnEditVideo_Reset->SetFont(font(), QColor(0xD0, 0xD3, 0xDA));
    connect(btnEditVideo_Reset, &TRdImageButton::OnClick, this, &TClipEditPanel::btnEditVideo_ResetClick);

    btnCloseEdit = new TRdImageButton(this);
    btnCloseEdit->setObjectName(QStringLiteral("btnCloseEdit"));
    btnCloseEdit->resize(ScaleByDpi(16), ScaleByDpi(16));
    btnCloseEdit->SetStretch(true);
    // The close image commits the panel: it is the clip panel's OK.
    connect(btnCloseEdit, &TRdImageButton::OnClick, this, &TClipEditPanel::btnEditVideo_OKClick);

    lblNoSettingsTip = PropertyTipLabel(pnEdit_Video, QStringLiteral("lblNoSettingsTip"));
    lblNoSettingsTip->setAlignment(Qt::AlignCenter);
    lblNoSettingsTip->hide();

    pnEdit_OtherMaterial = PropertyPanel(this, "pnEdit_OtherMaterial");
    // Puts its labels and time fields on pnEdit_OtherMaterial, so that panel has to exist first.
    // It also makes m_otherRows, which OK, Cancel and closing use for every kind of item.
    InitEffectUIPosition();
    pnEdit_OtherMaterial->hide();

    // Starting a running QTimer begins its wait anew, so a burst of changes ends in one redraw:
    // changes at 0, 5 and 10 ms give a single redraw at about 25 ms.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(15);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        if (m_hooks.redrawPreview)
            m_hooks.redrawPreview();
    });

    hide();
}

void TClipEditPanel::InitEffectUIPosition() {
    // The panel of filters, overlays, video effects and transitions: the material's name and its
    // start and length as time fields, each row's control at 120 px beside its label.
    QLabel* nameTip = PropertyTipLabel(pnEdit_OtherMaterial, QStringLiteral("lbl_MaterialNameTips"));
    QLabel* startTip = PropertyTipLabel(pnEdit_OtherMaterial, QStringLiteral("lbl_StartTimeTips"));
    QLabel* durationTip = PropertyTipLabel(pnEdit_OtherMaterial, QStringLiteral("lbl_DurationTimeTips"));
    lbl_MaterialName = PropertyTipLabel(pnEdit_OtherMaterial, QStringLiteral("lbl_MaterialName"));
    lbl_MaterialName->setStyleSheet(QStringLiteral("color:#FFFFFF;"));
    // Each line takes 16 px plus a gap of 38, so at scale 1 the three labels stand at y 37, 91 and
    // 145.
    int top = ScaleByDpi(37);
    for (QLabel* l : {nameTip, startTip, durationTip}) {
        l->move(ScaleByDpi(30), top);
        top += ScaleByDpi(16) + ScaleByDpi(38);
    }
    lbl_MaterialName->move(ScaleByDpi(120), nameTip->y());
    // Makes one time field 32 px high, centred on its label's 16 px line: for the label at y 91
    // and scale 1 the field starts at 91 - (32 - 16) / 2 = 83.
    auto timeEdit = [this](QLabel* tip) {
        auto* t = new TNewDateTime(this);
        t->SetMillisecond(true);
        const int h = ScaleByDpi(32);
        t->InitControl(pnEdit_OtherMaterial, ScaleByDpi(120), tip->y() - (h - ScaleByDpi(16)) / 2);
        t->SetEditWidth(ScaleByDpi(22), ScaleByDpi(18));
        t->SetWidth(ScaleByDpi(193));
        t->SetHeight(h);
        t->SetLeftOffset(ScaleByDpi(8));
        t->SetColor(0x1A2024);
        t->SetEdgeColor(0xAAAAAA);
        QFont f(QStringLiteral("微软雅黑"));
        f.setPixelSize(ScaleByDpi(13));
        t->SetFont(f, Qt::white);
        return t;
    };
    m_MaterialStartTime = timeEdit(startTip);
    m_MaterialDurationTime = timeEdit(durationTip);
    m_otherRows = new OtherMaterialRows(pnEdit_OtherMaterial, m_MaterialStartTime, m_MaterialDurationTime,
                                        {[this](const char* key) { return text(key); }, m_hooks.editor});
}

// This body runs before QWidget's destructor deletes the child widgets, so pnEdit_OtherMaterial is
// still there while the fields are freed.
TClipEditPanel::~TClipEditPanel() {
    // The time edits free the controls they made on pnEdit_OtherMaterial: before that panel goes.
    delete m_MaterialStartTime;
    delete m_MaterialDurationTime;
}

// Runs at each opening. The tile lists and their words are read every time; the pictures of
// buttons and sliders only when the picture folder differs from the one they were last loaded
// from.
void TClipEditPanel::loadPictures() {
    m_blendPage->LoadList(ProgramDataDir() + QStringLiteral("Images/MediaBlend/"));
    m_maskPage->LoadList(ProgramDataDir() + QStringLiteral("Images/MediaMask/"));
    m_blendPage->RefreshListLang();
    m_maskPage->RefreshListLang();
    if (m_picturesDir == g_strImagesDir)
        return;
    m_picturesDir = g_strImagesDir;
    for (SliderRow* row : m_rows)
        row->loadPictures();
    m_keyFramePage->loadPictures();
    // The chroma-key rows belong to their page and aren't in m_rows, so the loop above doesn't
    // reach them.
    for (Member m : {Member::ChromaKeyEdge, Member::ChromaKeyLower, Member::ChromaKeyUpper})
        m_chromaKeyPage->row(m)->loadPictures();
    m_pipRows->loadPictures();
    // The "%1" stands for the button's state: the first pattern gives btnCancel_Normal.png,
    // btnCancel_On.png and btnCancel_Down.png. The pictures are scaled to the button's size, which
    // the constructor has set.
    const std::pair<TRdImageButton*, QString> buttons[] = {
        {btnEditVideo_Reset, QStringLiteral("btnCancel_%1.png")},
        {btnCloseEdit, QStringLiteral("btnCloseEdit_%1.png")}};
    for (const auto& [button, pattern] : buttons) {
        QPixmap normal, on, down;
        LoadScaledPicture(normal, button->width(), button->height(),
                          g_strImagesDir + pattern.arg(QLatin1String("Normal")));
        LoadScaledPicture(on, button->width(), button->height(),
                          g_strImagesDir + pattern.arg(QLatin1String("On")));
        LoadScaledPicture(down, button->width(), button->height(),
                          g_strImagesDir + pattern.arg(QLatin1String("Down")));
        button->SetPicNormal(normal);
        button->SetPicMouseOn(on);
        button->SetPicMouseDown(down);
    }
}

// Without a text hook the key itself is returned, so a label still shows something.
QString TClipEditPanel::text(const char* key) const {
    const QString k = QString::fromLatin1(key);
    return m_hooks.text ? m_hooks.text(k) : k;
}

QWidget* TClipEditPanel::makePage(const char* name) {
    QWidget* page = PropertyPanel(m_pages, name);
    page->hide();
    return page;
}

// Enters the row and its caption in m_rows and m_tips under the member's number, which is how
// filling, layout and reset find them. A member can have one row only: a second insert would
// replace the first in the maps.
SliderRow* TClipEditPanel::addRow(QWidget* page, Member m) {
    auto* row = new SliderRow(m, page);
    m_rows.insert(int(m), row);
    m_tips.insert(int(m), PropertyTipLabel(page, QString::fromLatin1(memberInfo(m).tipKey)));
    connect(row, &SliderRow::applied, this, [this, m](int p) { memberApplied(m, p); });
    return row;
}

// Works in two passes: the first words the captions and finds the common left edge of the sliders,
// the second places the rows. The page takes its width from m_pages, which must therefore have its
// new width before this call.
void TClipEditPanel::layoutPage(QWidget* page, const QList<Member>& rows) {
    // The first label at 37 px, each further one 38 px below the previous label's bottom; the
    // row's slider centred vertically on its label. The sliders start at 110 px, or further right
    // when a caption needs more room (a translation longer than the design's): no caption is
    // ever covered.
    int sliders = ScaleByDpi(110);
    for (Member m : rows) {
        QLabel* tip = m_tips.value(int(m));
        // isHidden is true only for a caption hidden by itself, as layoutClipPanel does for rows
        // the item doesn't have. isVisible would also be false on a page that isn't shown, and its
        // rows would be skipped.
        if (!tip || !m_rows.value(int(m)) || tip->isHidden())
            continue;
        tip->setText(text(memberInfo(m).tipKey));
        tip->setToolTip(QString());
        tip->adjustSize();
        // At scale 1 a caption 90 px wide needs 30 + 90 + 10 = 130, so all sliders of the page
        // move from 110 to 130; one of 60 px needs 100 and leaves them at 110.
        sliders = std::max(sliders, ScaleByDpi(30) + tip->width() + ScaleByDpi(10));
    }
    int top = ScaleByDpi(37), bottom = 0;
    for (Member m : rows) {
        QLabel* tip = m_tips.value(int(m));
        SliderRow* row = m_rows.value(int(m));
        if (!tip || !row || tip->isHidden())
            continue;
        tip->move(ScaleByDpi(30), top);
        row->move(sliders, top + (tip->height() - row->height()) / 2);
        bottom = std::max(row->geometry().bottom() + 1, tip->geometry().bottom() + 1);
        top = tip->geometry().bottom() + 1 + ScaleByDpi(38);
    }
    // If no row is shown, bottom is still 0 and the page is only its 10 px margin high.
    page->resize(m_pages->width(), bottom + ScaleByDpi(10));
}

void TClipEditPanel::InitColorMixUIPostion() {
    layoutPage(pnEdit_Video_TabColorMix, QList<Member>(std::begin(kColorMixRows), std::end(kColorMixRows)));
}

void TClipEditPanel::InitBeautyUIPosition() {
    layoutPage(pnEdit_Video_TabBeauty, QList<Member>(std::begin(kBeautyRows), std::end(kBeautyRows)));
}

// The position is written to the session's values even while the controls are being filled;
// fillClipPanel therefore puts the loaded values back after moving the rows.
void TClipEditPanel::memberApplied(Member m, int position) {
    m_session.values()[m] = position;
    if (m_bIsSettingCtrlValue || !m_session.active())
        return; // filling the controls sends nothing to the engine
    m_session.applyMember(m, position);
    // A quarter turn swaps the picture's sides: the size it is seen at and its scale box follow.
    if (m == Member::Rotation)
        m_pipRows->Turned();
    // The setting reaches the engine at once; the paused player redraws once for a burst.
    m_refreshTimer->start();
}

// Opens the panel for an item. The steps build on each other: the previous panel is committed, the
// session and controls are filled, the tabs are derived from the session's item, a tab is
// selected, and only then is the panel shown and the hook told.
void TClipEditPanel::popOption_EditClick(TImageVideo* item) {
    TimelineHost* host = TimelineHost::instance();
    if (host && (host->IsRecording() || host->IsRecordPanelOpen()))
        return;
    WriteLog(QStringLiteral("%1").arg(g_nSeekTime));
    if (!item)
        return;
    // The panel already open on this item stays as it is (selecting the item again opens it):
    // committing and reopening would make its live changes an undo step of their own, which a
    // delete of the item that follows could no longer cancel.
    if (m_bIsInEditStatus && item == m_session.item())
        return;
    // An open panel is committed first, whichever command opens the next one.
    if (m_bIsInEditStatus)
        CloseEdit(true);
    // An earlier panel is closed by now, so selecting an item of these two kinds leaves no panel
    // open.
    const int kind = item->MaterialType();
    if (kind == Material_TYPE_SCALE || kind == Material_TYPE_TEXT)
        return; // zoom items have no panel; texts and subtitles have their own editors
    if (tl::TransportPort* transport = tl::transport()) {
        if (transport->IsPreviewPlaying())
            transport->PauseMaterial(false, false);
        // The player shows the item being edited, so that what its controls do can be seen: a
        // play head outside it goes to its start.
        const TVideoItem& v = item->VideoItemInfo();
        // With an item from 2000 to 5000, a play head at 7000 is moved to 2000, while one at 3000
        // stays, as do both ends of the item.
        if (transport->HasVirtualVideo() && (g_nSeekTime < v.nStartTimeLine || g_nSeekTime > v.nEndTimeLine))
            transport->SeekToTime(true, v.nStartTimeLine);
    }
    loadPictures();
    sbEditVideo->verticalScrollBar()->setValue(0);
    m_bIsInEditStatus = true;
    if (IsClipKind(kind) || kind == Material_TYPE_MUSIC || kind == Material_TYPE_RECORDAUDIO) {
        // An item that is on no row gets -1 as its row type.
        const int rowType = item->TimeLineItem() ? item->TimeLineItem()->nType : -1;
        if (EditTypeFor(kind, rowType) == 3)
            SetPictureInVideoEditInfo(item);
        else
            SetVideoEditInfo(item);
        pnEdit_OtherMaterial->hide();
        lblNoSettingsTip->hide();
        sbEditVideo->show();
        btnEditVideo_Reset->show();
        pnEdit_Video->show();
    } else if (IsOtherMaterialKind(kind)) {
        showOtherMaterial(item);
    } else {
        showNoSettings();
    }
    // Reads the item from the session, so it has to follow the fill. After showNoSettings the
    // session is empty, no tab is visible, and neither selection below takes place.
    RefreshSorterView();
    // A clip opened with one of its keyframes selected (a press on its mark) shows that keyframe.
    if (IsClipKind(kind))
        SorterViewItemSelect(m_keyFramePage->KeyFrameSelected() ? EditTab::KeyFrame : EditTab::Video);
    else if (!m_visibleTabs.isEmpty())
        SorterViewItemSelect(m_visibleTabs.front());
    setGeometry(parentWidget()->rect());
    show();
    raise();
    if (m_hooks.editStateChanged)
        m_hooks.editStateChanged(true);
}

void TClipEditPanel::SetVideoEditInfo(TImageVideo* item) {
    if (!item)
        return;
    // Set before the fill, because layoutClipPanel reads it to decide on the Opacity row, which
    // only type 3 shows.
    m_nEditType = 0;
    fillClipPanel(item);
}

void TClipEditPanel::SetPictureInVideoEditInfo(TImageVideo* item) {
    if (!item)
        return;
    m_nEditType = 3;
    fillClipPanel(item);
}

// Loads the item into the session and from there into every control. The flag is held throughout,
// so that moving the sliders sends nothing to the engine.
void TClipEditPanel::fillClipPanel(TImageVideo* item) {
    ScopedFlag filling(m_bIsSettingCtrlValue);
    m_session.setEditor(m_hooks.editor ? m_hooks.editor() : nullptr);
    m_session.begin(item);
    // A copy, because setPosition can reach memberApplied, which writes to the session's values
    // while the loop is still reading them.
    const ClipPanelValues values = m_session.values();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it.value()->setPosition(values[Member(it.key())]);
    m_session.values() = values; // rows clamp to their range; the loaded values stay as they were
    m_videoRows->load();
    m_pipRows->load();
    m_audioRows->load();
    layoutClipPanel();
    m_keyFramePage->fill();
    m_chromaKeyPage->fill();
    m_blendPage->fill();
    m_maskPage->fill();
    m_animationPage->fill();
}

// Decides which rows the item has and places every page to the width of the scroll box. It runs
// again for each resize and tab change, so it sets positions, sizes and words but loads no values.
void TClipEditPanel::layoutClipPanel() {
    TImageVideo* item = m_session.item();
    if (!item)
        return;
    const bool music = m_session.musicItem();
    const bool picture = item->VideoItemInfo().bImage != 0;
    const bool pip = m_nEditType == 3;
    // Row and caption are shown or hidden together, and before layoutPage runs, which skips a row
    // by its caption's hidden state.
    auto showRow = [this](Member m, bool on) {
        m_rows.value(int(m))->setVisible(on);
        m_tips.value(int(m))->setVisible(on);
    };
    showRow(Member::Speed, !picture);
    showRow(Member::Rotation, !music);
    showRow(Member::Opacity, pip);
    const int w = sbEditVideo->viewport()->width();
    // Comes before the layoutPage calls, which give each page the width of m_pages.
    m_pages->resize(w, m_pages->height());
    layoutPage(pnEdit_Video_TabVideo, {Member::Speed, Member::Rotation, Member::Opacity});
    InitColorMixUIPostion();
    InitBeautyUIPosition();
    layoutPage(pnEdit_Video_TabAudio, {Member::Volume, Member::FadeIn, Member::FadeOut});
    m_keyFramePage->InitKeyFrameUIPosition(w);
    m_keyFramePage->move(0, 0);
    m_chromaKeyPage->InitChromaKeyUIPosition(w);
    m_chromaKeyPage->move(0, 0);
    for (MediaTilePage* tiles : {m_blendPage, m_maskPage}) {
        tiles->ReposTiles(w);
        tiles->move(0, 0);
    }
    // The animation page fills the height of the scroll box but gets at least 200 px: a box 150 px
    // high gives 200 at scale 1, and one of 500 gives 500.
    m_animationPage->SetMediaAnimationTimeCtrlPos(
        w, std::max(ScaleByDpi(200), sbEditVideo->viewport()->height()));
    m_animationPage->move(0, 0);
    // The height is passed along: the slider rows' height goes to m_videoRows, its result to
    // m_pipRows, and that result becomes the page's height. The order of the calls is thus the
    // order of the rows from top to bottom.
    pnEdit_Video_TabVideo->resize(
        w, m_pipRows->layoutRows(m_videoRows->layoutRows(pnEdit_Video_TabVideo->height())));
    pnEdit_Video_TabAudio->resize(w, m_audioRows->layoutRows(pnEdit_Video_TabAudio->height()));
    for (QWidget* page :
         {pnEdit_Video_TabVideo, pnEdit_Video_TabColorMix, pnEdit_Video_TabBeauty, pnEdit_Video_TabAudio})
        page->move(0, 0);
    if (music) { // the speed row, and the Audio page right below it, in front of the Video page
        const QLabel* tip = m_tips.value(int(Member::Speed));
        const SliderRow* speed = m_rows.value(int(Member::Speed));
        if (tip && speed)
            pnEdit_Video_TabAudio->move(0,
                                        std::max(tip->geometry().bottom(), speed->geometry().bottom()) + 1);
        pnEdit_Video_TabAudio->raise();
    }
}

// Opens the session for an item without clip pages and swaps the panels: both take the same
// rectangle below the tabs, so one is hidden when the other is shown.
void TClipEditPanel::showOtherMaterial(TImageVideo* item) {
    ScopedFlag filling(m_bIsSettingCtrlValue);
    m_session.begin(item);
    m_nEditType = 0;
    readOtherMaterialWords(item);
    m_otherRows->open(item);
    pnEdit_Video->hide();
    pnEdit_OtherMaterial->show();
}

// Sets all words that depend on the item or the language, so a language change can call it again
// without reopening the item. The four kinds share the one Filter label, whose caption is chosen
// here.
void TClipEditPanel::readOtherMaterialWords(TImageVideo* item) {
    const int kind = item->MaterialType();
    const char* caption = kind == Material_TYPE_TRANS         ? "lblTabTrans"
                          : kind == Material_TYPE_OVERLAY     ? "lblTabOverLay"
                          : kind == Material_TYPE_VIDEOEFFECT ? "lblTabEffect"
                                                              : "lblTabFilter";
    m_tabLabels.value(int(EditTab::Filter))->setText(text(caption));
    lbl_MaterialName->setText(item->strDisplayText());
    lbl_MaterialName->adjustSize();
    // InitEffectUIPosition kept no pointers to these labels, so they are found by object name,
    // which is also the key of their text.
    for (const char* tip : {"lbl_MaterialNameTips", "lbl_StartTimeTips", "lbl_DurationTimeTips"})
        if (auto* l = pnEdit_OtherMaterial->findChild<QLabel*>(QString::fromLatin1(tip))) {
            l->setText(text(tip));
            l->adjustSize();
        }
    m_otherRows->readWords();
}

// For an item of a kind with nothing to set. The session is cleared, but the panel still counts as
// open, so OK, Cancel and a language change have to cope with there being no item.
void TClipEditPanel::showNoSettings() {
    m_session.clear();
    m_nEditType = 0;
    sbEditVideo->hide();
    btnEditVideo_Reset->hide();
    pnEdit_OtherMaterial->hide();
    lblNoSettingsTip->setText(text("lblNoSettingsTip"));
    lblNoSettingsTip->setGeometry(0, 0, pnEdit_Video->width(), pnEdit_Video->height());
    lblNoSettingsTip->show();
    pnEdit_Video->show();
}

// Gives null for a tab without a page here. That includes Filter, whose controls are on
// pnEdit_OtherMaterial, so callers test the result.
QWidget* TClipEditPanel::pageOf(EditTab tab) const {
    switch (tab) {
    case EditTab::Video:
        return pnEdit_Video_TabVideo;
    case EditTab::ColorMix:
        return pnEdit_Video_TabColorMix;
    case EditTab::Beauty:
        return pnEdit_Video_TabBeauty;
    case EditTab::Audio:
        return pnEdit_Video_TabAudio;
    case EditTab::KeyFrame:
        return m_keyFramePage;
    case EditTab::ChromaKey:
        return m_chromaKeyPage;
    case EditTab::Blend:
        return m_blendPage;
    case EditTab::Mask:
        return m_maskPage;
    case EditTab::MediaAnimation:
        return m_animationPage;
    default:
        return nullptr;
    }
}

// Rebuilds the tab strip for the session's item: hides every label, collects the tabs the item
// offers, and words and shows their labels. m_currentTab isn't changed, so a SorterViewItemSelect
// call should follow.
void TClipEditPanel::RefreshSorterView() {
    m_visibleTabs.clear();
    for (QLabel* l : m_tabLabels)
        l->hide();
    img_SelectLine->hide();
    TImageVideo* item = m_session.item();
    if (!item)
        return;
    const bool subtitle = item->strMaterialType() == QLatin1String("sub");
    for (EditTab tab : VisibleEditTabs(item->MaterialType(), m_session.rowType(),
                                       item->VideoItemInfo().bImage != 0, subtitle)) {
        // Only the pages this panel holds get a label; the others come with their editors.
        if (tab != EditTab::Filter && !pageOf(tab))
            continue;
        m_visibleTabs.append(tab);
    }
    for (EditTab tab : m_visibleTabs) {
        QLabel* l = m_tabLabels.value(int(tab));
        if (tab == EditTab::Video)
            l->setText(text(VideoTabCaptionKey(item->VideoItemInfo().bImage != 0, m_session.rowType())
                                .toLatin1()
                                .constData()));
        else if (tab != EditTab::Filter)
            l->setText(text(tipKeyOf(tab)));
        // The width follows the new words and must be final before SorterViewToLineFeed reads it
        // for wrapping; the height is then set the same for all labels.
        l->adjustSize();
        l->resize(l->width(), ScaleByDpi(32));
        l->show();
    }
    SorterViewToLineFeed();
}

// Wraps the tab labels into rows and gives the space below them to the panels. Since the strip's
// height depends on the width, it runs after a resize as well as after a change of tabs.
void TClipEditPanel::SorterViewToLineFeed() {
    QVector<int> widths;
    for (EditTab tab : m_visibleTabs)
        widths.append(m_tabLabels.value(int(tab))->width());
    int rows = 0;
    // The width passed on is 40 px less than the panel's; the close button, 16 px wide and 12 px
    // from the right edge, stands within that strip.
    const QVector<QPoint> places = WrapTabLabels(widths, width() - ScaleByDpi(40), g_fDPI, &rows);
    for (int i = 0; i < places.size(); ++i)
        m_tabLabels.value(int(m_visibleTabs[i]))->move(places[i]);
    // Counts at least one row, so the close button has its strip even when no tab is visible; two
    // rows give 68 px at scale 1.
    const int stripH = std::max(1, rows) * ScaleByDpi(34);
    pnEdit_SorterView->setGeometry(0, 0, width(), stripH);
    pnEdit_Video->setGeometry(0, stripH, width(), std::max(0, height() - stripH));
    pnEdit_OtherMaterial->setGeometry(pnEdit_Video->geometry());
    const int resetH = btnEditVideo_Reset->height();
    // Leaves room below for the Reset button: at scale 1 and a panel height of 500, the box ends
    // at 500 - 28 - 34 = 438 and the button goes from 462 to 490. In a very low panel the height
    // stops at 0.
    sbEditVideo->setGeometry(0, 0, pnEdit_Video->width(),
                             std::max(0, pnEdit_Video->height() - resetH - ScaleByDpi(34)));
    btnEditVideo_Reset->move(pnEdit_Video->width() - btnEditVideo_Reset->width() - ScaleByDpi(30),
                             pnEdit_Video->height() - resetH - ScaleByDpi(10));
    btnEditVideo_Reset->SetCaption(text("btnEditVideo_Reset"));
    btnCloseEdit->move(width() - btnCloseEdit->width() - ScaleByDpi(12),
                       (ScaleByDpi(34) - btnCloseEdit->height()) / 2);
    btnCloseEdit->raise();
    // The current tab may be left over from an earlier item that had it. Its label is hidden then,
    // and the line isn't drawn.
    if (QLabel* current = m_tabLabels.value(int(m_currentTab)); current && current->isVisible()) {
        img_SelectLine->setGeometry(current->x() + 2, current->geometry().bottom() - 1, current->width() - 4,
                                    2);
        img_SelectLine->show();
        img_SelectLine->raise();
    }
    // Comes last, because it reads the width of the scroll box that was set above.
    layoutClipPanel();
}

// Makes a tab current and shows its page. A tab the item doesn't offer is ignored, so callers may
// ask for one without checking, and the current tab stays.
void TClipEditPanel::SorterViewItemSelect(EditTab tab) {
    if (!m_visibleTabs.contains(tab))
        return;
    m_currentTab = tab;
    for (EditTab t : m_visibleTabs)
        m_tabLabels.value(int(t))->setStyleSheet(t == tab ? QStringLiteral("color:#FFFFFF;")
                                                          : QStringLiteral("color:#9AA0AA;"));
    for (QWidget* page : {pnEdit_Video_TabVideo, pnEdit_Video_TabColorMix, pnEdit_Video_TabBeauty,
                          pnEdit_Video_TabAudio, static_cast<QWidget*>(m_keyFramePage),
                          static_cast<QWidget*>(m_chromaKeyPage), static_cast<QWidget*>(m_blendPage),
                          static_cast<QWidget*>(m_maskPage), static_cast<QWidget*>(m_animationPage)})
        page->hide();
    // Holds the lowest edge of the pages shown, which becomes the height to scroll over: for
    // music, an Audio page at y 60 and 200 px high gives 260, even if the Video page ends at 80.
    int contentH = 0;
    auto showPage = [&](QWidget* page) {
        page->show();
        contentH = std::max(contentH, page->geometry().bottom() + 1);
    };
    if (QWidget* page = pageOf(tab))
        showPage(page);
    // Called once the page has been shown, not before.
    if (tab == EditTab::MediaAnimation)
        m_animationPage->tabShown();
    if (m_session.musicItem()) { // music: the speed row and the Audio page together
        showPage(pnEdit_Video_TabVideo);
        showPage(pnEdit_Video_TabAudio);
    }
    m_pages->resize(sbEditVideo->viewport()->width(), contentH);
    SorterViewToLineFeed();
}

// Both commits come before CloseVideoEditCtrl, which clears the session and makes m_otherRows
// forget its item.
void TClipEditPanel::btnEditVideo_OKClick() {
    if (!m_bIsInEditStatus)
        return;
    m_otherRows->commit();
    m_session.commit(m_hooks.editor ? m_hooks.editor() : nullptr);
    CloseVideoEditCtrl();
}

// Follows the same order as OK: the changes are cancelled while the session still knows its item.
void TClipEditPanel::btnEditVideo_CancelClick() {
    if (!m_bIsInEditStatus)
        return;
    m_otherRows->cancel();
    m_session.cancel();
    CloseVideoEditCtrl();
}

void TClipEditPanel::btnEditVideo_ResetClick() {
    if (!m_session.active())
        return;
    // Reset acts on the tab shown (a music item: its speed row and Audio page together).
    // A paused player shows the reset tile pages' picture at once.
    const auto redraw = [this] {
        if (m_hooks.redrawPreview)
            m_hooks.redrawPreview();
    };
    // Tabs with a page class of their own reset themselves and return here. The remaining ones,
    // made of slider rows, go on below, where ResetPage works on the values.
    switch (m_currentTab) {
    case EditTab::Blend:
        m_blendPage->resetPage();
        redraw();
        return;
    case EditTab::Mask:
        m_maskPage->resetPage();
        redraw();
        return;
    case EditTab::MediaAnimation:
        m_animationPage->resetPage();
        redraw();
        return;
    case EditTab::ChromaKey:
        m_chromaKeyPage->lblCancelChromaKeyClick();
        return;
    case EditTab::KeyFrame:
        m_keyFramePage->ResetCurrentKeyFrame();
        redraw();
        return;
    default:
        break;
    }
    QList<EditPage> pages;
    switch (m_currentTab) {
    case EditTab::Video:
        pages << EditPage::Video;
        break;
    case EditTab::ColorMix:
        pages << EditPage::ColorMix;
        break;
    case EditTab::Beauty:
        pages << EditPage::Beauty;
        break;
    case EditTab::Audio:
        pages << EditPage::Audio;
        break;
    default:
        return;
    }
    // Music shows two pages as one, so whichever of them is current, the Video page is reset with
    // the music flag; the audio rows are refreshed at the end.
    if (m_session.musicItem())
        pages = {EditPage::Video};
    // Works on a copy, because each moved row writes its position to the session's values through
    // memberApplied. m_bIsSettingCtrlValue stays off here, unlike in the fill, so those positions
    // do reach the engine.
    ClipPanelValues values = m_session.values();
    for (EditPage page : pages)
        ResetPage(values, page, m_session.musicItem());
    // Every changed position reaches the engine through its apply step.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it.value()->setPosition(values[Member(it.key())]);
    // Puts the reset values back as they are, in case a row limited one of them to its own range.
    m_session.values() = values;
    if (pages.contains(EditPage::Video)) {
        m_videoRows->resetPage();
        m_pipRows->resetPage();
    }
    if (pages.contains(EditPage::Audio) || m_session.musicItem())
        m_audioRows->showValues(true);
}

// An edit of any item but the one the panel is open on is ignored.
void TClipEditPanel::PictureEditedOnPlayer(TImageVideo* item) {
    if (m_bIsInEditStatus && item && item == m_session.item())
        m_pipRows->PictureEditedOnPlayer();
}

void TClipEditPanel::RefreshTransTimeWhenEdit(TImageVideo* trans) {
    // The panel's item is the selected one (selecting another item opens its panel instead).
    if (m_bIsInEditStatus)
        m_otherRows->showTransDuration(trans);
}

// Tells the caller whether the panel took the angle. If so, it goes through the Rotation slider
// like a user's move and becomes part of the open edit. The row counts while another tab is shown,
// but not for music, where it is hidden.
bool TClipEditPanel::RotatedOnPlayer(TImageVideo* item, int nAngle) {
    SliderRow* rotation = slider(Member::Rotation);
    if (!m_bIsInEditStatus || !item || item != m_session.item() || !rotation || rotation->isHidden())
        return false;
    rotation->setPosition(nAngle);
    return true;
}

void TClipEditPanel::CloseEdit(bool bSave) {
    if (!m_bIsInEditStatus)
        return;
    if (bSave)
        btnEditVideo_OKClick();
    else
        btnEditVideo_CancelClick();
}

// Closes the panel without commit or cancel, so neither of them works on the item. The session
// lets go of it first.
void TClipEditPanel::forgetItem(TImageVideo* item) {
    if (m_session.item() == item && m_bIsInEditStatus) {
        m_session.clear();
        CloseVideoEditCtrl();
    }
}

// The common end of OK, Cancel and forgetItem. The session is cleared and the panel hidden before
// the hook and the host are called, so both find it closed.
void TClipEditPanel::CloseVideoEditCtrl() {
    m_bIsInEditStatus = false;
    m_nEditType = -1;
    m_session.clear();
    m_otherRows->forget();
    m_blendPage->clearSelection();
    m_maskPage->clearSelection();
    m_animationPage->clearSelection();
    // A redraw still waiting is dropped with the edit.
    m_refreshTimer->stop();
    hide();
    if (m_hooks.editStateChanged)
        m_hooks.editStateChanged(false);
    if (TimelineHost* host = TimelineHost::instance())
        host->SetOptionBtnStatus();
}

void TClipEditPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !m_bIsInEditStatus)
        return; // a closed panel reads its words at its next opening
    TImageVideo* item = m_session.item();
    // An open panel without an item is the one that shows the "no settings" label, so that is the
    // only text to renew.
    if (!item) {
        if (lblNoSettingsTip->isVisible())
            lblNoSettingsTip->setText(text("lblNoSettingsTip"));
        return;
    }
    if (pnEdit_OtherMaterial->isVisible()) {
        readOtherMaterialWords(item);
        RefreshSorterView();
        if (!m_visibleTabs.isEmpty())
            SorterViewItemSelect(m_visibleTabs.contains(m_currentTab) ? m_currentTab : m_visibleTabs.front());
        return;
    }
    // The tab strip and every page take the words the opening gives them (the sound lists are
    // filled anew, their choices kept); the tab shown stays.
    const EditTab shown = m_currentTab;
    m_audioRows->load();
    // Also renews the captions of the slider rows: it ends in layoutClipPanel, where layoutPage
    // reads each text again.
    RefreshSorterView();
    if (m_visibleTabs.contains(shown))
        SorterViewItemSelect(shown);
    else if (!m_visibleTabs.isEmpty())
        SorterViewItemSelect(m_visibleTabs.front());
}

void TClipEditPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SorterViewToLineFeed();
}

bool TClipEditPanel::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the parent handle its own resize as well; the panel only follows its
    // size.
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        return false;
    }
    // The pages are laid out to the scroll box's width, which it gets only once shown (at the
    // first opening the rows would be laid out to the hidden box's default width and clipped).
    if (sbEditVideo && watched == sbEditVideo->viewport() && event->type() == QEvent::Resize) {
        if (m_bIsInEditStatus && pnEdit_Video->isVisible() && m_session.item())
            layoutClipPanel();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        for (auto it = m_tabLabels.cbegin(); it != m_tabLabels.cend(); ++it)
            if (it.value() == watched) {
                // A click on the current tab is swallowed without selecting it again.
                if (EditTab(it.key()) != m_currentTab)
                    SorterViewItemSelect(EditTab(it.key()));
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ce
