// The main window's menus and timeline tool bar: the custom main menu behind the menu
// button, the clip context menu of the timeline, the "more" menu, the tool-bar buttons
// and their states, and the commands all of them run (also reached by shortcuts).
#include "clipedit/ClipEditPanel.h"
#include "shell/MainFrm.h"

#include "core/CrashRestart.h"
#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/Log.h"
#include "core/MessageTipTypes.h"
#include "core/ProductInfo.h"
#include "engine/EngineBridge.h"
#include "export/ExportPlan.h"
#include "shell/AboutFrm.h"
#include "shell/HelpLinks.h"
#include "shell/KeyRouting.h"
#include "shell/MainMenus.h"
#include "shell/MenuCommands.h"
#include "shell/NeighbourServices.h"
#include "shell/ProjectStore.h"
#include "shell/RecentProjects.h"
#include "shell/RowSelection.h"
#include "shell/Satellites.h"
#include "shell/ShellGlobals.h"
#include "shell/ShortcutText.h"
#include "startpage/StartPage.h"
#include "text/SubtitleList.h"
#include "text/SubtitlePanel.h"
#include "text/TextEditPanel.h"
#include "timeline/DeleteWithProgress.h"
#include "timeline/ImageVideo.h"
#include "timeline/MenuRules.h"
#include "timeline/SetTimeFrm.h"
#include "timeline/SplitLabel.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineView.h"
#include "timeline/ToolBarLabel.h"
#include "timeline/ZoomPanel.h"
#include "widgets/DateTime2009.h"
#include "widgets/HalfTransLayerFrm.h"
#include "widgets/RdImageButton.h"
#include "widgets/StaleHover.h"
#include "widgets/WindowPlacement.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

void LoadProject(const QString& strFile, bool bLoadDraftProject, bool bAddToRecently);

namespace {

QHash<int, MenuCommandHandler>& menuTable() {
    static QHash<int, MenuCommandHandler> table;
    return table;
}

std::function<bool(const QUrl&)>& linkOpener() {
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    return opener;
}

// The usage task of a tool-bar command that is counted.
QString toolButtonCaption(menus::Command command) {
    switch (command) {
    case menus::Command::Delete:
        return QStringLiteral("删除");
    case menus::Command::Split:
        return QStringLiteral("分割");
    case menus::Command::FreezeFrame:
        return QStringLiteral("冻结帧");
    default:
        return {};
    }
}

QString langText(const QString& section, const QString& key) {
    QString value;
    ReadIniString(g_strLangFile, section, key, value);
    return value;
}

// Forwards the timeline's right clicks to the clip context menu.
class ContextMenuFilter : public QObject {
public:
    ContextMenuFilter(QObject* parent, std::function<void(QPoint, QPoint)> open)
        : QObject(parent), m_open(std::move(open)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu)
            return QObject::eventFilter(watched, event);
        auto* e = static_cast<QContextMenuEvent*>(event);
        m_open(e->pos(), e->globalPos());
        return true;
    }

private:
    std::function<void(QPoint, QPoint)> m_open;
};

// Commands of panels that are not built yet (crop, scale, mosaic, text to speech): their
// subsystems set the handlers; until then their items and buttons stay disabled.
QList<menus::Command> commandsWithoutOwner() {
    QList<menus::Command> out;
    for (menus::Command c :
         {menus::Command::Crop, menus::Command::Scale, menus::Command::Mosaic, menus::Command::TextToVoice})
        if (!HasMenuCommand(c))
            out.append(c);
    return out;
}

// Commands that take the timeline or the preview over: a running narration take is ended (or the
// command given up) first.
bool CommandNeedsRecordingStopped(menus::Command command) {
    switch (command) {
    case menus::Command::EditItem:
    case menus::Command::Crop:
    case menus::Command::Mosaic:
    case menus::Command::TextToVoice:
        return true;
    default:
        return false;
    }
}

// The shortcuts whose commands are menu commands of this window.
const QList<std::pair<keys::Command, menus::Command>>& shortcutMenuCommands() {
    using K = keys::Command;
    using M = menus::Command;
    static const QList<std::pair<K, M>> list = {
        {K::SaveAs, M::SaveAs},
        {K::CompressProject, M::CompressProject},
        {K::ImportFiles, M::ImportFiles},
        {K::SelectAllTimeline, M::SelectAll},
        {K::Undo, M::Undo},
        {K::Redo, M::Redo},
        {K::Copy, M::Copy},
        {K::Cut, M::Cut},
        {K::Paste, M::Paste},
        {K::Save, M::SaveProject},
        {K::OpenProject, M::OpenProject},
        {K::Split, M::Split},
        {K::FreezeFrame, M::FreezeFrame},
        {K::Crop, M::Crop},
        {K::SelectedHome, M::SelectedHome},
        {K::SelectedEnd, M::SelectedEnd},
        {K::DeleteTimelineItems, M::Delete},
    };
    return list;
}

} // namespace

void SetMenuCommand(menus::Command command, MenuCommandHandler handler) {
    if (handler)
        menuTable().insert(int(command), std::move(handler));
    else
        menuTable().remove(int(command));
}

bool HasMenuCommand(menus::Command command) {
    return menuTable().contains(int(command));
}

void SetLinkOpener(std::function<bool(const QUrl&)> opener) {
    linkOpener() =
        opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool OpenWebLink(const QUrl& url) {
    if (!menus::IsSafeWebLink(url) || !linkOpener()(url)) {
        WriteLog(QStringLiteral("menu: could not open %1").arg(url.toString()));
        return false;
    }
    return true;
}

void TfrmMain::createMenus() {
    m_recentProjects = new menus::RecentProjectsCache(GetConfigDir() + QStringLiteral("Recently.ini"), this);
    m_mainMenus = new menus::MainMenus(
        this, [this] { return menuEditorState(); },
        [this](menus::Command c, const QVariant& arg) { OnMenuCommand(c, arg); }, langText, m_recentProjects);
    connect(imgMenu_FileMenu, &QPushButton::clicked, this, [this] { imgMenu_FileMenuClick(); });
    connect(m_mainMenus, &menus::MainMenus::menuBarShown, imgMenu_FileMenu, [this](bool shown) {
        imgMenu_FileMenu->setDown(shown);
        if (!shown)
            DropStaleHover(imgMenu_FileMenu);
    });
    connect(popShowMore, &QMenu::aboutToHide, btnShowMore, [this] { DropStaleHover(btnShowMore); });

    // The "more" menu: the links and the about window around the language sub-menu.
    popShowMore->setStyleSheet(menus::LightMenuStyle());
    popShowMore->setSeparatorsCollapsible(false);
    QAction* lang = popShowMore_LangItem;
    auto moreItem = [this](const char* name, menus::Command command, QAction* before) {
        auto* a = new QAction(popShowMore);
        a->setObjectName(QString::fromLatin1(name));
        popShowMore->insertAction(before, a);
        connect(a, &QAction::triggered, this, [this, command] { OnMenuCommand(command); });
        return a;
    };
    moreItem("popShowMore_Pellan_Contact", menus::Command::Contact, lang);
    moreItem("popShowMore_Pellan_ReportBug", menus::Command::ReportBug, lang);
    moreItem("popShowMore_Pellan_Homepage", menus::Command::Homepage, lang);
    QAction* about = popShowMore->findChild<QAction*>(QStringLiteral("popShowMore_About"));
    if (!about)
        for (QAction* a : popShowMore->actions())
            if (a->objectName() == QLatin1String("popShowMore_About"))
                about = a;
    if (about)
        connect(about, &QAction::triggered, this, [this] { OnMenuCommand(menus::Command::About); });
    moreItem("popShowMore_QQGroup", menus::Command::QQGroup, nullptr);
    moreItem("popShowMore_Survey", menus::Command::None, nullptr)->setVisible(false);
    // The language sub-menu shows the languages that ship (LoadLangMenuItem); hidden until it has
    // them.
    lang->setVisible(false);
    // Captions in the current language each time it opens.
    connect(popShowMore, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : popShowMore->actions())
            if (!a->objectName().isEmpty() && a != popShowMore_LangItem)
                a->setText(langText(QStringLiteral("frmMain"), a->objectName()).replace('&', "&&"));
        popShowMore_LangItem->setText(
            langText(QStringLiteral("frmMain"), QStringLiteral("popShowMore_Pellan_Lang")));
    });

    // The timeline's clip context menu.
    sbOption->viewport()->installEventFilter(
        new ContextMenuFilter(this, [this](QPoint pos, QPoint global) { popOptionAt(pos, global); }));

    createOptionButtons();

    // Shortcuts that run menu commands; a subsystem that sets its own handler later wins.
    for (const auto& [key, command] : shortcutMenuCommands())
        if (!HasShortcutCommand(key))
            SetShortcutCommand(key, [command = command] {
                if (frmMain)
                    frmMain->OnMenuCommand(command);
            });
}

void TfrmMain::imgMenu_FileMenuClick() {
    m_mainMenus->toggleMenuBar(wp::ScreenPoint(imgMenu_FileMenu, QPoint(0, imgMenu_FileMenu->height())));
}

void TfrmMain::btnShowMoreClick() {
    TrackTask(QStringLiteral("顶部导航栏/更多icon"), QString());
    wp::PopupMenuAt(popShowMore, btnShowMore, QPoint(0, btnShowMore->height()));
}

void TfrmMain::popShowMore_AboutClick() {
    TrackTask(QStringLiteral("更多/关于我们"), QString());
    QWidget* owner = this;
    if (auto* page = findChild<TStartPage*>(); page && page->isVisible())
        owner = page;
    TfrmAbout about(owner);
    // The dimming layer covers the owner, below the about window and not above other programs.
    ShowHalfTransLayer(owner, 180);
    about.exec();
    CloseHalfTransLayer();
}

void TfrmMain::popOptionAt(const QPoint& viewportPos, const QPoint& globalPos) {
    // A right click on an item not yet selected selects it alone, as a left click would.
    const QPoint canvas = viewportPos + QPoint(sbOption->horizontalScrollBar()->value(),
                                               sbOption->verticalScrollBar()->value());
    if (g_ListItem) {
        for (PTimeLineItem row : *g_ListItem) {
            if (canvas.y() < row->nTop || canvas.y() >= row->nTop + row->nHeight || !row->lstItem ||
                row->bLock)
                continue;
            for (int i = int(row->lstItem->size()) - 1; i >= 0; --i) {
                TImageVideo* item = row->lstItem->at(i);
                if (!item->HitTest(canvas))
                    continue;
                if (!item->Selected()) {
                    sbOption->editor().UnSelectedVideoTimeLineItem(item);
                    item->SetSelected(true);
                }
                g_SelectVideoTimeLineItem = item;
                SetOptionBtnStatus();
                sbOption->viewport()->update();
                break;
            }
            break;
        }
    }
    m_mainMenus->fillPopOption();
    m_mainMenus->popOption()->popup(globalPos);
}

menus::EditorState TfrmMain::menuEditorState() const {
    menus::EditorState st;
    TimelineHost* host = TimelineHost::instance();
    tl::SinglePlayerPort* engine = tl::singlePlayer();
    st.projectHasItem = RowsHoldItems(g_ListItem);
    st.totalTime = g_nTotalTime;
    st.playStatus = m_engine ? m_engine->PlayStatus() : 0;
    st.playType = engine && engine->IsSinglePreviewActive() ? 1 : 0;
    st.singleMaterialLength = engine ? engine->SingleMaterialTotalTime() : 0;
    tl::PopOptionInput& in = st.edit;
    in.selected = g_SelectVideoTimeLineItem;
    in.projectHasItem = st.projectHasItem;
    // Export part takes the selected clips of the picture rows, as the command itself does.
    in.hasExportPart = ex::IsHasExportPart(g_ListItem);
    in.inEditStatus = host->IsInEditStatus();
    if (sbOption) {
        tl::TimelineEditor& editor = sbOption->editor();
        const QList<TImageVideo*> selected = editor.SelectedItems();
        in.hasSelection = !selected.isEmpty();
        in.canPaste = editor.CanPaste();
        in.canUndo = editor.CanUndo();
        in.canRedo = editor.CanRedo();
        in.allSelectedOffMain =
            !selected.isEmpty() && std::all_of(selected.begin(), selected.end(), [](auto* i) {
                return i->TimeLineItem() && i->TimeLineItem()->nType != Material_TYPE_VIDEO;
            });
    }
    // The tool bar's states for the same selection and play head.
    tl::OptionButtonsInput bi;
    bi.selected = g_SelectVideoTimeLineItem;
    bi.projectHasItem = st.projectHasItem;
    bi.nSeekTime = g_nSeekTime;
    bi.singleMaterialPlayer = st.playType == 1;
    bi.inEditStatus = in.inEditStatus;
    const tl::OptionButtonsState b = tl::SetOptionBtnStatus(bi);
    in.btnScale = b.scale.value_or(btnScale && btnScale->Enabled());
    in.btnSplit = b.splitButtons.split;
    in.btnFreezeFrame = b.freezeFrame.value_or(false);
    st.withoutOwner = commandsWithoutOwner();
    return st;
}

void TfrmMain::OnMenuCommand(menus::Command command, const QVariant& argument) {
    using menus::Command;
    WriteLog(QStringLiteral("menu: %1").arg(menus::CommandName(command)));
    if (CommandNeedsRecordingStopped(command) && !RecordingAllowsCommand())
        return;
    if (const auto it = menuTable().constFind(int(command)); it != menuTable().constEnd()) {
        const MenuCommandHandler handler = *it; // the handler may replace itself
        handler(argument);
        return;
    }
    tl::TimelineEditor* editor = sbOption ? &sbOption->editor() : nullptr;
    TImageVideo* item = g_SelectVideoTimeLineItem;
    auto seekTo = [this](int64_t t) {
        if (sbOption)
            sbOption->SetBtnSlipPos(std::clamp<int64_t>(t, 0, std::max<int64_t>(g_nTotalTime, 0)), true,
                                    true);
    };
    // After an edit: the tool bar, the undo buttons and the rows show the new state.
    auto edited = [this, editor] {
        SetUndoRedoState(editor->CanUndo(), editor->CanRedo());
        SetOptionBtnStatus();
        sbOption->viewport()->update();
    };
    switch (command) {
    case Command::ExitApp:
        popFile_ExitAppClick(popFile_ExitApp);
        return;
    // Project commands: the gate (save first), drafts and the recent list live there.
    case Command::SaveProject:
        popFile_SaveProjectClick(nullptr);
        return;
    case Command::SaveAs:
        popFile_SaveAsClick(nullptr);
        return;
    case Command::NewProject: {
        const int aspect = argument.toInt();
        if (aspect >= 0 && aspect <= 5)
            popFixedSubRegion_NewProject(aspect);
        SetOptionBtnStatus();
        return;
    }
    case Command::OpenProject:
        popFile_OpenProjectClick(nullptr);
        return;
    case Command::OpenRecent:
        if (!argument.toString().isEmpty())
            MenuRecentlyClick(argument.toString());
        return;
    case Command::ClearRecent:
        MenuClearRecentlyClick();
        return;
    case Command::CompressProject:
        PackProject();
        return;
    case Command::ImportFiles:
        popAdd_FilesClick();
        return;
    case Command::ImportFolder:
        popAdd_FolderClick();
        return;
    case Command::ImportSubtitle:
        popAdd_SubtitleClick();
        return;
    case Command::ExportPart:
        ShowExportPart();
        return;
    case Command::AudioExtract:
        popOption_AudioExtractClick();
        return;
    case Command::Undo:
    case Command::Redo:
        if (!editor)
            return;
        if (m_textEdit && m_textEdit->IsInEditStatus()) { // the open text panel follows the step
            m_textEdit->UndoRedo(command == Command::Undo);
        } else {
            // An open clip panel keeps its changes as a step first: the step applied next may
            // take its item off the timeline, and the panel must not go on editing it.
            if (m_clipEdit)
                m_clipEdit->CloseEdit(true);
            // The subtitle window shows its row's texts: it hands them over (a step of their own)
            // before the step changes them, and shows them again after.
            PNewSubtitleItem row = m_subtitlePanel ? m_subtitlePanel->List()->CurrentRow() : nullptr;
            if (row)
                SetCurrentSubtitleItem(nullptr);
            command == Command::Undo ? editor->btnRebackClick() : editor->btnRecoverClick();
            if (row && m_subtitlePanel->List()->Contains(row) && row->imgText && row->imgText->TimeLineItem())
                SetCurrentSubtitleItem(row);
        }
        edited();
        return;
    case Command::Copy:
        if (editor) {
            sbOption->popOption_CopyClick();
            edited();
        }
        return;
    case Command::Cut:
        if (m_clipEdit) // the clip it edits may be about to leave the timeline
            m_clipEdit->CloseEdit(true);
        if (editor && sbOption->popOption_CutClick())
            edited();
        return;
    case Command::Paste:
        if (editor && sbOption->popOption_PasteClick())
            edited();
        return;
    case Command::Delete: {
        const QList<TImageVideo*> doomed = editor ? editor->SelectedItems(true) : QList<TImageVideo*>();
        // A panel whose own item is deleted is cancelled, so that one undo brings the item back
        // as it was before the panel opened; a panel on another item keeps its edit.
        if (m_clipEdit && m_clipEdit->IsInEditStatus())
            m_clipEdit->CloseEdit(!doomed.contains(m_clipEdit->EditedItem()));
        // What was selected when the command came: closing the panel must not add its item.
        if (editor && tl::DeleteItemsWithProgress(*editor, doomed, this))
            edited();
        return;
    }
    case Command::SelectAll:
        if (editor) {
            editor->SelectedAllVideoTimeLineItem();
            edited();
        }
        return;
    case Command::UnselectAll:
        if (editor) {
            editor->UnSelectedVideoTimeLineItem(nullptr);
            edited();
        }
        return;
    case Command::Mute:
        if (editor && item && editor->SetItemMute(item, !item->VideoEditInfo()->bMute))
            edited();
        return;
    case Command::SplitAudio:
        if (editor && item && editor->SplitItemAudio(item))
            edited();
        return;
    case Command::Split:
    case Command::FreezeFrame:
        // An open clip panel keeps its changes first: the clip it edits is about to be split.
        if (m_clipEdit)
            m_clipEdit->CloseEdit(true);
        if (command == Command::Split) {
            if (sbOption && sbOption->popOption_SplitClick())
                edited();
            return;
        }
        if (sbOption && sbOption->popOption_FreezeFrameClick())
            edited();
        return;
    case Command::TimeLineMove:
        if (sbOption) {
            sbOption->popOption_TimeLineMoveClick();
            edited();
        }
        return;
    case Command::EditItem:
        if (item)
            TimelineHost::instance()->OpenEditPanel(item);
        return;
    case Command::PlayPause:
        runShortcut(m_engine && m_engine->IsPreviewPlaying() ? keys::Command::Pause : keys::Command::Play);
        return;
    case Command::Stop:
        if (!RunShortcutCommand(keys::Command::Stop) && m_engine)
            m_engine->StopMaterial();
        return;
    case Command::FullScreen:
        runShortcut(keys::Command::FullScreen);
        return;
    case Command::BackFrame:
        runShortcut(keys::Command::BackStep);
        return;
    case Command::NextFrame:
        runShortcut(keys::Command::ForwardStep);
        return;
    case Command::PreEditPos:
        runShortcut(keys::Command::PreEditPos);
        return;
    case Command::NextEditPos:
        runShortcut(keys::Command::NextEditPos);
        return;
    case Command::BackSecond:
        seekTo(g_nSeekTime - 1000000);
        return;
    case Command::NextSecond:
        seekTo(g_nSeekTime + 1000000);
        return;
    case Command::SelectedHome:
        if (item)
            seekTo(item->VideoItemInfo().nStartTimeLine);
        return;
    case Command::SelectedEnd:
        if (item)
            seekTo(item->VideoItemInfo().nEndTimeLine);
        return;
    case Command::TimeLineHome:
        seekTo(0);
        return;
    case Command::TimeLineEnd:
        seekTo(g_nTotalTime);
        return;
    case Command::ZoomOut:
        if (sbOption)
            sbOption->btnZoomOutClick(); // enlarges the timeline
        return;
    case Command::ZoomIn:
        if (sbOption)
            sbOption->btnZoomInClick();
        return;
    case Command::ZoomAuto:
        if (sbOption)
            sbOption->btnZoomAutoClick();
        return;
    case Command::ProductPage:
    case Command::FeedBack:
    case Command::Contact:
    case Command::ReportBug:
    case Command::Homepage:
    case Command::QQGroup: {
        const menus::LinkSpec* link = menus::FindLink(command);
        if (command == Command::FeedBack)
            TrackTask(link->trackText, QString());
        const QUrl url = menus::ResolveLink(command, g_strProductIni);
        // Only web addresses reach the opener (ResolveLink falls back to the built-in ones).
        OpenWebLink(url);
        if (command != Command::ProductPage && command != Command::FeedBack)
            TrackTask(QStringLiteral("更多/") + link->trackText, QString());
        return;
    }
    case Command::About:
        popShowMore_AboutClick();
        return;
    case Command::SelectAllOnTrack:
        if (editor) {
            SelectItemsOnSelectedRows(g_ListItem);
            edited();
        }
        return;
    default:
        WriteLog(QStringLiteral("menu: %1 is not connected yet").arg(menus::CommandName(command)));
        return;
    }
}

void TfrmMain::createOptionButtons() {
    struct Def {
        TRdImageButton** button;
        const char* name;
        menus::Command command;
    };
    const Def defs[] = {
        {&btnReback, "btnReback", menus::Command::Undo},
        {&btnRecover, "btnRecover", menus::Command::Redo},
        {&btnRemove, "btnRemove", menus::Command::Delete},
        {&btnEdit, "btnEdit", menus::Command::EditItem},
        {&btnSplit, "btnSplit", menus::Command::Split},
        {&btnCrop, "btnCrop", menus::Command::Crop},
        {&btnScale, "btnScale", menus::Command::Scale},
        {&btnMosaic, "btnMosaic", menus::Command::Mosaic},
        {&btnFreezeFrame, "btnFreezeFrame", menus::Command::FreezeFrame},
        {&btnSetTime, "btnSetTime", menus::Command::None},
        {&btnRecordAudio, "btnRecordAudio", menus::Command::None},
        {&btnKeyFrame, "btnKeyFrame", menus::Command::None},
        {&btn_DelKeyFrame, "btn_DelKeyFrame", menus::Command::None},
        {&btnVoiceToText, "btnVoiceToText", menus::Command::None},
        {&btnTextToVoice, "btnTextToVoice", menus::Command::None},
    };
    for (const Def& d : defs) {
        auto* b = new TRdImageButton(pnOptionBtn);
        b->setObjectName(QString::fromLatin1(d.name));
        b->SetStretch(true);
        b->resize(ScaleByDpi(24), ScaleByDpi(24));
        *d.button = b;
        if (d.command != menus::Command::None) {
            const menus::Command command = d.command;
            connect(b, &TRdImageButton::OnClick, this, [this, command] {
                // Delete, Split and Freeze frame from the tool bar are counted by their caption.
                if (command == menus::Command::Delete || command == menus::Command::Split ||
                    command == menus::Command::FreezeFrame)
                    TrackTask(toolButtonCaption(command), QString());
                OnMenuCommand(command);
            });
        }
    }
    connect(btnSetTime, &TRdImageButton::OnClick, this, &TfrmMain::btnSetTimeClick);
    connect(btnRecordAudio, &TRdImageButton::OnClick, this, &TfrmMain::btnRecordAudioClick);
    connect(btnKeyFrame, &TRdImageButton::OnClick, this, [this] {
        if (m_clipEdit)
            m_clipEdit->btnKeyFrameClick();
    });
    connect(btn_DelKeyFrame, &TRdImageButton::OnClick, this, [this] {
        if (m_clipEdit)
            m_clipEdit->btnKeyFrame_DelClick();
    });
    btn_DelKeyFrame->hide();
    connect(btnVoiceToText, &TRdImageButton::OnClick, this, &TfrmMain::btnVoiceToTextClick);
    connect(btnTextToVoice, &TRdImageButton::OnClick, this, &TfrmMain::btnTextToVoiceClick);
    auto caption = [this](TRdImageButton* button, const char* name, const QString& pictures,
                          void (TfrmMain::*click)()) {
        auto* l = new QLabel(pnOptionBtn);
        l->setObjectName(QString::fromLatin1(name));
        l->setCursor(Qt::PointingHandCursor);
        l->hide();
        const QString normal = pictures.arg(QLatin1String("normal")),
                      hover = pictures.arg(QLatin1String("hover"));
        auto* c = new TToolBarLabel(
            button, l,
            [normal, hover](tl::ToolLabelEvent e, bool on) {
                return tl::speechLabelLook(e, on, normal, hover);
            },
            [this, click] { (this->*click)(); });
        c->FollowButton(&tl::speechButtonLook);
        c->SetColour(tl::kToolLabelNormal);
        return l;
    };
    lblVoiceToText = caption(btnVoiceToText, "lblVoiceToText",
                             QStringLiteral("VoiceToText/voice_text_%1.png"), &TfrmMain::btnVoiceToTextClick);
    lblTextToVoice = caption(btnTextToVoice, "lblTextToVoice",
                             QStringLiteral("VoiceToText/text_voice_%1.png"), &TfrmMain::btnTextToVoiceClick);
    lblSplitText = new QLabel(pnOptionBtn);
    lblSplitText->setObjectName(QStringLiteral("lblSplitText"));
    lblSplitText->setCursor(Qt::PointingHandCursor);
    lblSplitText->hide();
    new TSplitLabel(btnSplit, lblSplitText, [this] { OnMenuCommand(menus::Command::Split); });
    SetUndoRedoState(false, false);
    SetOptionBtnStatus();
}

bool TfrmMain::btnSetTimeClick() {
    // The selected item's start and length typed as time codes (milliseconds in the dialog);
    // main-track clips stay packed, so there only the length. The editor applies them, each
    // as its own undo step, within the source's limits.
    if (m_clipEdit)
        m_clipEdit->CloseEdit(true);
    TImageVideo* item = g_SelectVideoTimeLineItem;
    if (!sbOption || !item || !item->TimeLineItem())
        return false;
    const TVideoItem v = item->VideoItemInfo();
    const bool onlyLength = item->TimeLineItem()->nType == Material_TYPE_VIDEO;
    const bool trans = item->MaterialType() == Material_TYPE_TRANS;
    // A clip's longest length is what is left of its source at its speed.
    const double speed = item->VideoEditInfo()->fSpeed > 0 ? item->VideoEditInfo()->fSpeed : 1.0;
    const int64_t maxMs =
        trans ? item->GetMaxTransDuration() / 1000
        : item->HasSourceLength()
            ? int64_t(double(std::max<int64_t>(0, v.nTotalTime - v.nStartCutTime)) / speed) / 1000
            : 0;
    // On the main track a transition or a picture (not a text) may pass its length to all
    // others of its kind.
    const bool picture = onlyLength && item->MaterialType() == Material_TYPE_VIDEO && v.bImage;
    TfrmSetTime dialog(this);
    dialog.SetTimeType(onlyLength, v.nStartTimeLine / 1000, (v.nEndTimeLine - v.nStartTimeLine) / 1000,
                       maxMs);
    if (trans || picture)
        dialog.SetApplyToAllType(trans ? 1 : 0);
    dialog.exec();
    if (!dialog.m_bRet || !TfrmSetTime::AcceptsLength(dialog.m_LengthTime->GetTime()))
        return false;
    tl::TimelineEditor& editor = sbOption->editor();
    if (dialog.chkApplyToAllTag == 1 && dialog.m_nApplytoAllType >= 0) {
        const int64_t length = dialog.m_LengthTime->GetTime() * 1000;
        if (dialog.m_nApplytoAllType == 1)
            editor.SetAllTransDuration(length);
        else
            editor.SetAllPictureLength(length);
        SetUndoRedoState(editor.CanUndo(), editor.CanRedo());
        SetOptionBtnStatus();
        sbOption->viewport()->update();
        return true;
    }
    if (trans || item->MaterialType() == Material_TYPE_SCALE) {
        // A transition stays centred on its cut, as the panel's slider places it; a zoom item
        // keeps its start within its clip.
        const int64_t length = dialog.m_LengthTime->GetTime() * 1000;
        if (trans)
            editor.SetTransDuration(item, length);
        else
            editor.SetScaleTime(item, v.nStartTimeLine, length);
        SetUndoRedoState(editor.CanUndo(), editor.CanRedo());
        return true;
    }
    int64_t start = v.nStartTimeLine;
    if (!onlyLength && dialog.m_StartLineTime && dialog.m_StartLineTime->GetTime() * 1000 != start) {
        start = dialog.m_StartLineTime->GetTime() * 1000;
        if (!editor.MoveItem(item, item->TimeLineItem(), start))
            start = item->VideoItemInfo().nStartTimeLine;
    }
    editor.TrimItem(item, false, start + dialog.m_LengthTime->GetTime() * 1000);
    SetUndoRedoState(editor.CanUndo(), editor.CanRedo());
    SetOptionBtnStatus();
    sbOption->viewport()->update();
    // A subtitle's row takes its new place in the list and the player goes to its (new) start, as
    // a click on the ruler takes it: the panel's words would otherwise stand over another cue.
    if (item->IsSubtitle() && sbOption->rows().IsVideoInTimeLine(item)) {
        if (m_subtitlePanel)
            if (PNewSubtitleItem row = m_subtitlePanel->List()->FindRowOfItem(item))
                m_subtitlePanel->List()->ReposSubtitleRows(true, row);
        ShowSubtitleInPlayer(item);
    }
    return true;
}

void TfrmMain::SetOptionButtonHints() {
    if (!btnReback)
        return;
    // "caption (shortcut)" for the buttons whose commands have a shortcut.
    auto hint = [](TRdImageButton* b, const QString& caption, uint16_t shortcut) {
        const QString keys = shortcut ? menus::ShortCutToDisplayText(shortcut) : QString();
        b->setToolTip(keys.isEmpty() ? caption : QStringLiteral("%1 (%2)").arg(caption, keys));
    };
    using menus::kShortcutAlt;
    using menus::kShortcutCtrl;
    hint(btnReback, tr2("frmMain", "popOption_Reback"), kShortcutCtrl | 'Z');
    hint(btnRecover, tr2("frmMain", "popOption_Recover"), kShortcutCtrl | 'Y');
    hint(btnRemove, tr2("frmMain", "popOption_Delete"), 0x2E);
    hint(btnEdit, tr2("frmMain", "popOption_Edit"), kShortcutAlt | 'E');
    hint(btnSplit, tr2("frmMain", "popOption_Split"), kShortcutCtrl | 'B');
    hint(btnCrop, tr2("frmMain", "btnCrop_Hint"), kShortcutAlt | 'C');
    hint(btnFreezeFrame, tr2("frmMain", "btnFreezeFrame_Hint"), kShortcutAlt | 'S');
    hint(btnScale, tr2("frmMain", "btnScale_Hint"), 0);
    hint(btnMosaic, tr2("frmMain", "btnMosaic_Hint"), 0);
    hint(btnSetTime, tr2("frmMain", "btnSetTime_Hint"), 0);
    hint(btnRecordAudio, tr2("frmMain", "btnRecordAudio_Hint"), 0);
    hint(btnKeyFrame, tr2("frmMain", "lblFunctionKeyFrame"), 0);
    hint(btn_DelKeyFrame, tr2("frmMain", "lblFunctionDelKeyFrame"), 0x2E);
    hint(btnVoiceToText, tr2("frmMain", "btnVoiceToText_Hint"), 0);
    hint(btnTextToVoice, tr2("frmStartGuide", "lblFunctionText2Voice"), 0);
    // The captions show the buttons' texts and take their hints.
    lblSplitText->setText(tr2("frmMain", "btnSplit_Hint"));
    for (auto [label, button] :
         {std::pair{lblVoiceToText, btnVoiceToText}, std::pair{lblTextToVoice, btnTextToVoice},
          std::pair{lblSplitText, btnSplit}}) {
        if (label != lblSplitText)
            label->setText(button->toolTip());
        label->setToolTip(button->toolTip());
        label->adjustSize();
    }
}

void TfrmMain::layoutOptionButtons() {
    if (!btnReback || !pnZoom)
        return;
    // After the zoom controls, s(14) apart, a wider gap after the undo group.
    int x = pnZoom->geometry().right() + ScaleByDpi(30);
    for (TRdImageButton* b :
         {btnReback, btnRecover, btnRemove, btnEdit, btnSplit, btnCrop, btnScale, btnMosaic, btnFreezeFrame,
          btnSetTime, btnRecordAudio, btnKeyFrame, btnVoiceToText, btnTextToVoice}) {
        b->move(x, (pnOptionBtn->height() - b->height()) / 2);
        x += b->width() + ScaleByDpi(b == btnRemove || b == btnSplit ? 28 : 14);
    }
    btn_DelKeyFrame->move(btnKeyFrame->pos()); // the pair shares one place
    for (auto [label, button] :
         {std::pair{lblVoiceToText, btnVoiceToText}, std::pair{lblTextToVoice, btnTextToVoice},
          std::pair{lblSplitText, btnSplit}})
        label->move(button->geometry().right() + 1 + ScaleByDpi(4),
                    button->y() + (button->height() - label->height()) / 2);
}

void TfrmMain::SetOptionBtnStatus() {
    if (!btnEdit)
        return;
    tl::OptionButtonsInput in;
    in.selected = g_SelectVideoTimeLineItem;
    in.projectHasItem = RowsHoldItems(g_ListItem);
    in.nSeekTime = g_nSeekTime;
    tl::SinglePlayerPort* engine = tl::singlePlayer();
    in.singleMaterialPlayer = engine && engine->IsSinglePreviewActive();
    in.inEditStatus = TimelineHost::instance()->IsInEditStatus();
    const tl::OptionButtonsState s = tl::SetOptionBtnStatus(in);
    RefreshExportState();
    auto apply = [](TRdImageButton* b, const std::optional<bool>& v) {
        if (b && v)
            b->SetEnabled(*v);
    };
    apply(btnEdit, s.edit);
    apply(btnRemove, s.remove);
    apply(btnCrop, s.crop);
    apply(btnScale, s.scale);
    apply(btnMosaic, s.mosaic);
    apply(btnFreezeFrame, s.freezeFrame);
    apply(btnSetTime, s.setTime);
    const QList<menus::Command> unowned = commandsWithoutOwner();
    for (auto [button, command] :
         {std::pair{btnCrop, menus::Command::Crop}, std::pair{btnScale, menus::Command::Scale},
          std::pair{btnMosaic, menus::Command::Mosaic}})
        if (unowned.contains(command))
            button->SetEnabled(false);
    btnSplit->SetEnabled(s.splitButtons.split);
    if (lblVoiceToText) // the caption shows its button's state
        tl::SetToolLabelColour(lblVoiceToText, tl::toolLabelStateColour(btnVoiceToText->Enabled()));
}

void TfrmMain::RefreshExportState() {
    if (!btnExport)
        return;
    // Export follows the same rule as File > Pack project, which reads it when its menu opens:
    // there is something to export once a track holds an item. The caption beside the button and
    // the title bar's word show the button's state.
    const bool on = RowsHoldItems(g_ListItem);
    const QString caption = on ? QStringLiteral("color:#DADADA;") : QStringLiteral("color:#6E6E6E;");
    // Every built item of a project being opened passes here: a state already shown is left alone,
    // since a style sheet set again restyles the caption each time.
    if (btnExport->isEnabled() == on &&
        (!lblExport || (lblExport->isEnabled() == on && lblExport->styleSheet() == caption)))
        return;
    btnExport->setEnabled(on);
    // The blue background and the caption on it show the state too (the skin's disabled picture).
    if (auto* back = btnExport->parentWidget()->findChild<TRdImageButton*>(QStringLiteral("btnExportBg")))
        back->SetEnabled(on);
    if (lblExport) {
        lblExport->setEnabled(on);
        lblExport->setStyleSheet(caption);
    }
}

void TfrmMain::SetbtnSplitStatus(int64_t nTime) {
    if (!btnSplit)
        return;
    const tl::SplitButtonsState s = tl::SetbtnSplitStatus(g_SelectVideoTimeLineItem, nTime);
    btnSplit->SetEnabled(s.split);
    btnFreezeFrame->SetEnabled(s.freezeFrame);
}

void TfrmMain::SetUndoRedoState(bool bCanUndo, bool bCanRedo) {
    if (btnReback)
        btnReback->SetEnabled(bCanUndo);
    if (btnRecover)
        btnRecover->SetEnabled(bCanRedo);
}
