/*
 * Turns two built-in text tables into lists of language keys. ParseLangKeyTable reads a table line
 * by line into entries that hold a section, a key and the names of the controls the text belongs
 * to. MainWindowLangKeys parses the first table once and keeps the result, while AllLanguageKeys
 * merges both tables into plain "section/key" names without repeats. Controls appear here only as
 * names, and the parser reports no errors, so a mistyped table line shows up as a wrong or missing
 * target at run time and not when building.
 */
#include "shell/LangKeyTable.h"

#include <QRegularExpression>

namespace {

// The main window's keys. Targets that differ from the key's own control are named.
const char* const kMainWindowTable = R"(
[frmMain]
strDefaultName_Video = -
strDefaultName_Audio = -
strAllMaterial = -
strDefaultSubtitle = -
strFavorites = -
strNoMediaAnimation = -
lblMenu_Edit
lblMenu_View
lblMenu_Export
lblMenu_Help
btnShowMore_Hint
btnMin_Hint
btnMax_Hint
btnFrmClose_Hint
btnRestore_Hint
btnReturnHome = H:btnReturnHome
popEdit_Reback
popEdit_Recover
popEdit_Copy
popEdit_Paste
popEdit_Edit
popEdit_Crop
popEdit_Delete
popOption_Reback
popOption_Recover
popOption_Copy
popOption_Cut
popOption_Paste
popOption_Delete
popOption_Edit
popOption_Crop
popOption_Mute
popOption_SplitAudio
popOption_Scale
popOption_Mosaic
popOption_Split
popOption_FreezeFrame
popOption_ExportPart
popOption_SelectedAll
popOption_TimeLineSelectedAll
popOption_UnSelectedAll
popOption_TimeLineMove
popMaterialOption_AddToTimeLine
popMaterialOption_Preview
popMaterialOption_Remove
popMaterialOption_OpenDir
popMaterialOption_Info
popMaterialOption_Download
btnAddToPictureInVideoTrackHint = C:popMaterialOption_AddToPicture
popAdd_Files
popAdd_Folder
popAdd_Subtitles = C:popAdd_Subtitle
popFile_NewProject
popFile_NewProject_916
popFile_NewProject_169
popFile_NewProject_43
popFile_NewProject_34
popFile_NewProject_11
popFile_NewProject_67
popProjectAspect_67
popProjectAspect_Original
popFile_OpenProject
popFile_OpenLastProject
popFile_SaveAs
popFile_SaveProject
popFile_Import
popFile_AddFiles
popFile_AddFolder
popFile_ExitApp
popFile_CompressProject
popView_Play
popView_StopPlay
popView_FullScreen
popView_RestoreFullScreen
popView_BackFrame
popView_NextFrame
popView_PreEditPos
popView_NextEditPos
popView_Goto
popView_ZoomTimeline
popView_ZoomOut
popView_ZoomIn
popView_ZoomAuto
popView_BackSecond
popView_NextSecond
popView_SelectedHome
popView_SelectedEnd
popView_TimeLineHome
popView_TimeLineEnd
popAddMosaic = C:popAddMosaic C:btnAddMosaic
popAddDelogo = C:popAddDelogo C:btnAddDelogo
popShowMore_Pellan_Contact
popShowMore_Pellan_ReportBug
popShowMore_Pellan_Homepage
popShowMore_Pellan_Lang
popShowMore_About
popShowMore_QQGroup
popShowMore_Survey
popHelp_Study
popHelp_ProductPage
popHelp_FeedBack
btnEdit_Hint = C:lblEditText
btnSplit_Hint = C:lblSplitText
btnCrop_Hint = C:lblCrop
btnScale_Hint = C:lblScale
btnMosaic_Hint = C:lblMosaic
btnFreezeFrame_Hint = C:lblFreezeFrame
btnSetTime_Hint = C:lblSetTime
btnRecordAudio_Hint = C:lblRecordAudio
btnVoiceToText_Hint = C:lblVoiceToText
lblExport
btnEditVideo_LeftHint = H:btnKeyFrame_Left
btnEditVideo_RightHint = H:btnKeyFrame_Right
btnEditVideo_AddKeyFrame = C:btnKeyFrame_Add
btnEditVideo_DelKeyFrame = C:btnKeyFrame_Del
btnZoomAuto_Hint
btnZoomIn_Hint
btnZoomOut_Hint
btnPlay_Hint
btnPause_Hint
btnStop_Hint
btnRestoreFullScreen_Hint
btnVolume_Hint = H:btnVolume C:lblVolumeTip
btnFullScreen_Hint
lblAspectRatioTip
lblTabVideo = C:lblTabVideo H:btnTabVideo
lblTabText = C:lblTabText H:btnTabText
lblTabFilter = C:lblTabFilter H:btnTabFilter
lblTabOverLay = C:lblTabOverLay H:btnTabOverLay
lblTabTrans = C:lblTabTrans H:btnTabTrans
lblTabAnimation = C:lblTabAnimation H:btnTabAnimation
lblTabMusic = C:lblTabMusic H:btnTabMusic
lblTabVideoEffect = C:lblTabVideoEffect H:btnTabVideoEffect
lblAddFiles
lblRecord
cmbVideoType0 = -
cmbVideoType1 = -
cmbVideoType2 = -
cmbVideoType3 = -
cmbVideoType4 = -
lblAddTip
btnTabBackGround
btnTabLocalVideo
btnTabVideoHead
btnMusic
btnSoundEffect
btnStopRecordAudio
btnAddNewSubtitle = C:btnAddNewSubtitle C:btnAddNewSubtitleInEdit
btnRandomTrans
btnNewSubtitle_TabEdit = C:lblNewSubtitle_TabEdit
btnNewSubtitle_TabStyle = C:lblNewSubtitle_TabStyle
btnEditVideo_TabAudio = C:lblEditVideo_TabAudio
btnEditVideo_TabVideo = C:lblEditVideo_TabVideo
btnEditVideo_TabColorMix = C:lblEditVideo_TabColorMix
btnEditVideo_TabBeauty = C:lblEditVideo_TabBeauty
btnEditVideo_TabBlend = C:lblEditVideo_TabBlend
btnEditVideo_TabMask = C:lblEditVideo_TabMask
btnEditVideo_TabMediaAnimation = C:lblEditVideo_TabMediaAnimation
btnEditVideo_TabKeyFrame = C:lblEditVideo_TabKeyFrame
btnEditVideo_TabChromaKey = C:lblEditVideo_TabChromaKey
btnEditText_TabEffect = C:lblEditText_TabEffect
btnEditText_TabStyle = C:lblEditText_TabStyle
lbl_ProjectInfoView = C:lbl_ProjectMsgView
lbl_ProjectNameTip
lbl_ProjectSaveTip
lbl_AspectTip
lbl_FpsTip
lblStrNoNameProject = -
lblSubtitleFontTip = C:lblSubtitleFontTip C:lblTextFontTip
lblColorSubtitleTip = C:lblColorSubtitleTip C:lblTextBK_ColorTip C:lblTextColorTip C:lblStrokeColor C:lblColorShadow
lblFontSize_SubtitleTip = C:lblFontSize_SubtitleTip C:lblSizeTip
lblSubtitleStyleTip
lblTypeSubtitleTip = C:lblTypeSubtitleTip C:lblTextTypeTip
lblAlignmentSubtitleTip = C:lblAlignmentSubtitleTip C:lblAlignmentTip
lblSubtitleTransTip = C:lblSubtitleTransTip C:lblTextTransTip
lblStrokeSize_SubtitleTip = C:lblStrokeSize_SubtitleTip C:lblStrokeTip
lblColorStroke_SubtitleTip = C:lblColorStroke_SubtitleTip C:lblColorShadow_SubtitleTip
lblShadow_Subtitle = C:lblShadow_Subtitle C:lblShadow
btnOK = C:btnAddNewSubtitle_OK C:btnCropVideo_OK C:btnEditVideo_OK C:btnEditText_OK
lblAllStyleToAllSubtitle
btnSaveSubtitleStyle
btnResetSubtitlePos
lblSubtitlePosTip
btnApplyToAllSubtitle
lblReturn = C:lblReturn C:lblTextReturn C:lblNoSettingsReturn
lblTransNameTip = F70:lblTransNameTip
lblTransDurationTip = F70:lblTransDurationTip
lbl_MaterialNameTips
lbl_StartTimeTips = F70:lbl_StartTimeTips
lbl_DurationTimeTips = F70:lbl_DurationTimeTips
btnDeleteMosaic
btnCancel = C:btnCropVideo_Cancel C:btnEditVideo_Cancel C:btnEditText_Cancel
lblKeepAspect = C:lblKeepAspect C:lblKeepAspect_PictureInVideo
btnEditVideo_Reset = C:btnEditVideo_Reset C:btnReset_Trans C:btnEditText_Reset C:btnCropVideo_Reset H:btnReset_EditVideoTransparen H:btnReset_PictureInVideoScale H:btnReset_PictureInVideoPos H:btnResetSubtitlePos H:btnReset_RotateVideo H:btnReset_Trans H:btnReset_ChromaKeyAlphaUpper H:btnReset_ChromaKeyAlphaLower H:btnReset_ChromaKeyEdgeSize
lblNoSettingsTip
lblMediaAnimationDuration = F90:lblMediaAnimationDurationTip
lblPickColorTip = F90:lblPickColorTip
lblCancelChromaKey
lblCharomaKeyMode1
lblCharomaKeyMode2
lblChromaKeyAlphaUpperTip
lblChromaKeyAlphaLowerTip = F130:lblChromaKeyAlphaLowerTip
lblChromaKeyEdgeSizeTip = F130:lblChromaKeyEdgeSizeTip
lblSpeedTip = F70:lblSpeedTip
lblVideoVolumeTip = F70:lblVideoVolumeTip
lblFadeInTip = F70:lblFadeInTip
lblFadeOutTip = F70:lblFadeOutTip
lblAudioEffectTip = F70:lblAudioEffectTip
lblNsLevelTip = F70:lblNsLevelTip
lblUseNsLevel
lblEditVideoTransparenTip = F70:lblEditVideoTransparenTip F70:lblTrans
lblPictureInVideoScaleTip = F70:lblPictureInVideoScaleTip F70:lblKeyScale
lblPictureInVideoPosTip = C:lblPictureInVideoPosTip C:lblLocation
lblNsLevel_Low
lblNsLevel_Normal
lblNsLevel_Medium
lblNsLevel_High
lblReversePlay
lblFlipTip = F70:lblRotateTip
lblRotateTip = C:lblRotateVideoTip C:lblRotate C:lblRotateTextTip
lblContrastTip = F70:lblContrastTip
lblSaturationTip = F70:lblSaturationTip
lblBrightnessTip = F70:lblBrightnessTip
lblWhiteBalanceTip = F70:lblWhiteBalanceTip
lblSharpTip = F70:lblSharpTip
lblVignetteTip = F70:lblVignetteTip
lblBkTypeTip = F70:lblBkTypeTip
lblBKColor
lblBKGAUSS
lblBKImage
lblBeautyBlurTip = F70:lblBeautyBlurTip
lblBeautyBrightTip = F70:lblBeautyBrightTip
lblBeautyToneTip = F70:lblBeautyToneTip
lblBeautyThinFaceTip = F70:lblBeautyThinFaceTip
lblBeautyBigEyeTip = F70:lblBeautyBigEyeTip
btnRotateLeft
btnRotateRight
btnHFlip
btnVFlip
lblTextBasic
lblTextTip
btnAlignment_Left_Hint = H:btnAlignment_Left H:btnAlignment_Left_Subtitle
btnAlignment_Center_Hint = H:btnAlignment_Center H:btnAlignment_Center_Subtitle
btnAlignment_Right_Hint = H:btnAlignment_Right H:btnAlignment_Right_Subtitle
btnAlignmentVert_Top_Hint = H:btnAlignmentVert_Top H:btnAlignmentVert_Top_Subtitle
btnAlignmentVert_Center_Hint = H:btnAlignmentVert_Center H:btnAlignmentVert_Center_Subtitle
btnAlignmentVert_Bottom_Hint = H:btnAlignmentVert_Bottom H:btnAlignmentVert_Bottom_Subtitle
popAddTimeLine_PictureInVideo
popAddTimeLine_Text
popAddTimeLine_AudioText
popAddTimeLine_Filter
popAddTimeLine_Overlay
popAddTimeLine_Music
popAddTimeLine_RemoveAll
lblAudioDevicesTip
lblMuteWhenRecord
lblMuteWhenRecordTip
btnStartRecordAudio_Hint = -
btnStopRecordAudio_Hint = -
strWaitRecord = -
strRecording = -
lblRecordTitle = -
strNoRecording = -
strNoAudioDevice = -
strRecordAudioFailed = -
[frmStartGuide]
lblFunctionText2Voice = C:popOption_TextToVoice C:lblTextToVoice
lblFunctionAudioExtract = C:popOption_AudioExtract C:popMaterialOption_Audio
lblFunctionText2Video = H:btnText2Video
lblFunctionKeyFrame = H:btnKeyFrame
lblFunctionDelKeyFrame = H:btn_DelKeyFrame
lblFunctionConvert = C:lblVideoConvert
[AudioEffect]
AUDIO_EFFECT_NORMAL = -
AUDIO_EFFECT_BOY = -
AUDIO_EFFECT_GIRL = -
AUDIO_EFFECT_MONSTER = -
AUDIO_EFFECT_CARTOON = -
AUDIO_EFFECT_REVERB = -
AUDIO_EFFECT_ECHO = -
AUDIO_EFFECT_ECHO2 = -
AUDIO_EFFECT_ECHO3 = -
AUDIO_EFFECT_ECHO4 = -
AUDIO_EFFECT_ROOM = -
AUDIO_EFFECT_DANCE = -
AUDIO_EFFECT_KTV = -
AUDIO_EFFECT_FACTORY = -
AUDIO_EFFECT_ARENA = -
AUDIO_EFFECT_ELECTRI = -
[AudioEqualizer]
AUDIO_EQUALIZER_DEFAULT = -
AUDIO_EQUALIZER_CUSTOM = C:btnCustom
lblAudioEqualizer = F70:lblAudioEqTip
[frmLoadSRT]
btnLoadSubtitleFile = C:btnLoadSubtitleFile C:btnLoadSubtitleFileInEdit
btnExportSubtitle
strSubtitleFileNoCue
strSubtitleFileBadText
strCuesOnFurtherTracks
strCuesOnFurtherTracksOne
strCuesLeftOut
strCuesLeftOutOne
strCuesUnreadable
strCuesUnreadableOne
strCuesNoLength
strCuesNoLengthOne
strCuesNulRemoved
strCuesNulRemovedOne
strCuesCut
strCuesCutOne
strCuesShownCut
strCuesShownCutOne
[frmFileInfo]
lblFrameSizeTip = C:lbl_RatioTip
)";

// Texts other windows and routines read (message box, start-up questions, timeline,
// time dialogs, menus). They go into every language file with the main window's keys.
const char* const kOtherKeys = R"(
[frmMain]
strOpenDraftWhenCrash
strOpenGLVerionIsOld
strOpenGLVerionIsOld_WithParam
strStopRecordAudio
strNoNetwork
lblNoNetworkTip = -
btnRefreshNetWork = -
strSaveProjectFailed
strSaveFailedDiskFull = -
strSaveFailedNotPermitted = -
strSaveFailedNameTooLong = -
strSaveProjectDraftKept = -
strSaveProjectNoDraft = -
strSaveFailedNameTooLong = -
strSaveFailedNoFolder = -
strSaveFailedDiskError = -
strSaveFailedSystemError = -
strSaveFailedFileUnchanged = -
strSaveFailedNotSaved = -
strSaveFailedTip = -
strConvert
strDblClick
TextStyle1
TextStyle2
TextStyle3
TextStyle4
lblMenu_File
lbl_File
lbl_Edit
lbl_View
lbl_Help
lbl_NewProject_Left
lbl_RecentProject_Left
lbl_Import_Left
lbl_GoTo_Left
lbl_ZoomTimeline_Left
lbl_ClearHistory
lbl_ClearHistory_Left
popFile_ClearHistoryProject
strShortCut_Space
strShortCut_Enter
btnReback_Hint
btnRecover_Hint
btnSelectColor
strTimeLine_Video
strTimeLine_PictureInVideo
strTimeLine_Text
strTimeLine_AudioText
strTimeLine_Overlay
strTimeLine_Audio
strTimeLine_RecordAudio
strMute
strCancelMute
strMuteTips
strCancelMuteTips
strLock
strCancelLock
strHideLine
strShowLine
strToastLockLine
strToastUnlockLine
strToastHideLine
strToastShowLine
strEmptyTimeLineMsg
strTransNeed2Video
strTransNeedSelectedVideo
strApplyToAll_Image
strApplyToAll_Trans
[frmStartGuide]
StartGuideType
lblNewProject
lblOpenProject
btnVideoTool
btnDraft
btnWorks
lblFunction_ScreenRecord
lblFunction_VideoSplit
lblFunction_Cutout
lblFunction_VideoJoin
lblFunctionWatermarkRemove
lblFunctionCompress
lblFunctionAddWatermark
lblFunctionVideoToGIF
lblFunctionVideoCutting
lblFunctionAETemplate
hdrAll
hdrOpen
hdrName
hdrCreateTime
hdrDuration
hdrCopy
hdrDelete
lblClearAll
lblEmptyWorks
lblEmptyDraft
lblTipsTitle
lblTipsText
strDeleteAsk
strDeleteTitle
strRenameInvalid
strNameExists
strFileOperationFailed
strListNotWritten
strSaveDirInvalid
lblFunction_VideoEdit
lblFunction_Tools
lblAspect
lblAspect16_9
lblAspect9_16
lblAspect4_3
lblAspectMore
lblAspect16_9Tip
lblAspect9_16Tip
lblAspect4_3Tip
popAspect1_1
popAspect3_4
popAspect6_7
lblHistory
btnClearAll
btnOpenPorject
lblNoFile
[frmMessageTip]
btnYes
btnNo
btnCancel
btnFrmClose_Hint
[frmSetTime]
lblTitle
lblStartTime
lblLength
btnOK
btnCancel
btnFrmClose_Hint
strApplyToAll_Image
strApplyToAll_Trans
[frmMoveTime]
lblTitle
lblPreTime
lblNextTime
btnOK
btnCancel
[msgMain]
strProjectFilter
)";

} // namespace

// Reads three kinds of line. "[name]" opens a section, a bare key targets the control of its own
// name, and "key = items" lists its targets as prefix:control, parted by spaces. Prefix H makes a
// hint, F with digits a fitted text with that maximum width, and anything else, C included, keeps
// the kind a new TLangTarget starts with. Entries come back in table order, and a key written
// twice gives two entries, since repeats are not filtered here.
QList<TLangKey> ParseLangKeyTable(const QString& text) {
    // Static, so the pattern is compiled once. The anchors make it match the whole prefix: "F70"
    // gives 70, while "F" or "F70x" does not match and is treated like C.
    static const QRegularExpression fitted(QStringLiteral("^F(\\d+)$"));
    QList<TLangKey> keys;
    // Lives outside the loop so that a header holds for every key below it until the next header.
    // Keys placed before the first header would get an empty section.
    QString section;
    for (const QString& raw : text.split('\n')) {
        // Trimming also removes a carriage return at the line's end. The raw strings open and
        // close with a line break, so each table yields empty lines at both ends, which the next
        // test drops.
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // Takes off the two brackets: "[frmMain]" has 9 characters, and mid(1, 7) leaves
        // "frmMain". The continue keeps the header itself from being stored as a key.
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        TLangKey entry;
        entry.section = section;
        // Only the first '=' counts, and -1 means there is none. The trim below removes the space
        // before the sign, so "lblSpeedTip = F70:lblSpeedTip" yields the key "lblSpeedTip".
        const int eq = line.indexOf('=');
        entry.key = (eq < 0 ? line : line.left(eq)).trimmed();
        // Leaving out '=' is not the same as leaving its right side empty: a bare key gets its own
        // control as target, while a key followed by '=' and nothing else gets no target.
        if (eq < 0) {
            TLangTarget target;
            // "_Hint" is 5 characters, so "btnMin_Hint" becomes a hint on control "btnMin", while
            // entry.key keeps the full name. This rule serves bare keys only: "btnEdit_Hint =
            // C:lblEditText" ends in "_Hint" too, yet gives no hint because its prefix decides. A
            // key such as "btnEditVideo_LeftHint" lacks the underscore before "Hint" and needs its
            // target written out.
            if (entry.key.endsWith(QLatin1String("_Hint"))) {
                target.kind = TLangTarget::Hint;
                target.control = entry.key.chopped(5);
            } else {
                target.control = entry.key;
            }
            entry.targets << target;
        } else {
            // One key can feed several controls: "btnVolume_Hint = H:btnVolume C:lblVolumeTip"
            // gives a hint on btnVolume and then a text on lblVolumeTip, in that order. Only the
            // space character separates items; a tab between two of them would leave them joined
            // as one.
            for (const QString& item : line.mid(eq + 1).split(' ', Qt::SkipEmptyParts)) {
                // The test is for a missing colon, not for "-" itself, so a control name written
                // without its prefix is dropped in the same silent way.
                const int colon = item.indexOf(':');
                if (colon < 0)
                    continue; // "-": placed by the window's code
                TLangTarget target;
                // Key and control names are independent, even where they look alike: the key
                // lblFlipTip feeds the control lblRotateTip, while the key lblRotateTip feeds
                // three other controls. Renaming a control therefore means changing the right side
                // of its line, or adding one to a bare key.
                target.control = item.mid(colon + 1);
                const QString kind = item.left(colon);
                // "C" has no branch of its own. It falls through both tests and leaves the
                // target's kind and width at their defaults, and so does a mistyped prefix.
                if (kind == QLatin1String("H")) {
                    target.kind = TLangTarget::Hint;
                } else if (const auto m = fitted.match(kind); m.hasMatch()) {
                    // For "F70:lblTransNameTip" the prefix is "F70", the captured group "70" and
                    // maxWidth 70.
                    target.kind = TLangTarget::Fitted;
                    target.maxWidth = m.captured(1).toInt();
                }
                entry.targets << target;
            }
        }
        // Stored even when it has no targets: "strWaitRecord = -" names no control, but
        // AllLanguageKeys still has to list the key.
        keys << entry;
    }
    return keys;
}

// The table is parsed on the first call, and later calls return the same list. The reference stays
// valid while the program runs, so callers need no copy; the list is const because they all share
// it.
const QList<TLangKey>& MainWindowLangKeys() {
    static const QList<TLangKey> keys = ParseLangKeyTable(QString::fromUtf8(kMainWindowTable));
    return keys;
}

// The names come in the order they are first met, with the main window's table ahead of the other.
// Unlike MainWindowLangKeys nothing is kept between calls: each call parses the second table again
// and builds a new list, so a caller that needs it often should hold on to the result.
QStringList AllLanguageKeys() {
    QStringList all;
    // Captures the list by reference so that both calls below fill the same one; this is what lets
    // a key of the second table be checked against those of the first.
    auto add = [&all](const QList<TLangKey>& keys) {
        for (const TLangKey& k : keys) {
            // The section is part of the name because keys recur across windows:
            // "frmMain/btnCancel" and "frmSetTime/btnCancel" are different texts and both stay.
            const QString id = k.section + '/' + k.key;
            // Drops repeats within a table as well as between the two: strSaveFailedNameTooLong
            // stands twice under [frmMain] in the second table and is listed once. The search
            // walks the whole list for each key, which keeps the order without a second container
            // but grows slower as the tables grow.
            if (!all.contains(id))
                all << id;
        }
    };
    add(MainWindowLangKeys());
    add(ParseLangKeyTable(QString::fromUtf8(kOtherKeys)));
    return all;
}
