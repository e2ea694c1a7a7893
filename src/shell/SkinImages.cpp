/*
 * Decides which picture files each named control shows in each state, and loads them into the
 * controls of a form. Two tables, built once on first use, hold the file names for normal screens
 * and the replacements for high-density ones. LoadSkinImages records the folder, picks the density
 * once, looks up each table entry by object name and hands it to applyButton or applyPicture.
 * SkinPictureFiles walks the same tables without loading anything, so a file added to a table is
 * listed there too.
 */
#include "shell/SkinImages.h"

#include "core/DpiScale.h"
#include "core/Log.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QWidget>

namespace {
// The order has to match the kSkin state constants, because setEntry uses one index for both this
// array and the entry's files.
const char* const kStateSuffix[4] = {"_Normal.png", "_On.png", "_Down.png", "_Disable.png"};

QString twin(const QString& file) {
    const int dot = file.lastIndexOf('.');
    return file.left(dot) + "@2x" + file.mid(dot);
}

// How a set's states are given in the tables.
enum StateSet { AllFour, WithoutDisabled, NormalAndDisabled };

bool hasState(StateSet set, int state) {
    if (set == AllFour)
        return true;
    if (set == WithoutDisabled)
        return state != kSkinDisabled;
    return state == kSkinNormal || state == kSkinDisabled;
}

// A state outside the set keeps an empty file name, which applyButton turns into an empty picture.
// The set "btnSlip" with NormalAndDisabled, for example, yields btnSlip_Normal.png and
// btnSlip_Disable.png and nothing for mouse-over or pressed.
SkinButtonEntry setEntry(const QString& control, const QString& set, StateSet states) {
    SkinButtonEntry e;
    e.control = control;
    for (int s = 0; s < 4; ++s)
        if (hasState(states, s))
            e.files[s] = set + kStateSuffix[s];
    return e;
}

// The "@2x" twins of every loaded state, resized.
void highTwins(SkinButtonEntry& e, SkinHighMode mode = shResize) {
    for (int s = 0; s < 4; ++s)
        if (!e.files[s].isEmpty()) {
            e.highFiles[s] = twin(e.files[s]);
            e.highMode[s] = mode;
        }
}

// Works for a state without a normal-density file too, so a button can gain a mouse-over picture
// at high density only.
void highFrom(SkinButtonEntry& e, int state, const QString& file, SkinHighMode mode = shResize) {
    e.highFiles[state] = file;
    e.highMode[state] = mode;
}

std::vector<SkinButtonEntry> buildButtons() {
    std::vector<SkinButtonEntry> t;
    // An empty set name means the control's own name is the set. The high step runs after the
    // files are filled in, since most of these steps derive their names from them; it may also
    // replace a file, as the btnDeleteMosaic entry does.
    auto add = [&](const QStringList& controls, const QString& set, StateSet states, auto&& high) {
        for (const QString& c : controls) {
            SkinButtonEntry e = setEntry(c, set.isEmpty() ? c : set, states);
            high(e);
            t.push_back(e);
        }
    };
    auto twins = [](SkinButtonEntry& e) { highTwins(e); };
    auto none = [](SkinButtonEntry&) {};
    // Twins of normal, on and down; the disabled picture stays as loaded.
    auto twinsButDisabled = [](SkinButtonEntry& e) {
        // There is no check for empty names here, unlike in highTwins, so this fits only sets that
        // have normal, on and down pictures.
        for (int s = kSkinNormal; s <= kSkinDown; ++s)
            highFrom(e, s, twin(e.files[s]));
    };
    // The high-density picture is the normal file itself, loaded again and scaled to the button's
    // size, so these sets need no "@2x" file.
    auto normalResized = [](SkinButtonEntry& e) {
        for (int s = 0; s < 4; ++s)
            if (!e.files[s].isEmpty())
                highFrom(e, s, e.files[s]);
    };

    // Own set, every state with its twin.
    add({"btnPlay", "btnStop", "btnPause", "btnRandomTrans"}, {}, AllFour, twins);
    add({"btnFullScreen", "btnRestoreFullScreen", "btnVolume", "btnAddNewSubtitle", "btnText2Video",
         "btnStartRecordAudio", "btnRotateLeft", "btnRotateRight", "btnVFlip", "btnHFlip", "btnCustom",
         "btnPickColor"},
        {}, WithoutDisabled, twins);

    // The editing toolbar.
    add({"btnReback", "btnRecover", "btnEdit", "btnMosaic", "btnSplit", "btnRemove", "btnCrop", "btnScale",
         "btnFreezeFrame", "btnSetTime", "btnRecordAudio", "btnKeyFrame"},
        {}, AllFour, twins);
    add({"btn_DelKeyFrame"}, "ToolKeyFrame_Del", AllFour, twins);
    {
        // These names do not follow the suffix pattern, so the entries are filled by hand. The
        // pressed picture of btnVoiceToText also changes its word: "down" in the normal file,
        // "press" in the "@2x" one.
        SkinButtonEntry e;
        e.control = "btnVoiceToText";
        const char* normal[4] = {"normal", "hover", "down", "disable"};
        const char* high[4] = {"normal", "hover", "press", "disable"};
        for (int s = 0; s < 4; ++s) {
            e.files[s] = QString("VoiceToText/voice_text_%1.png").arg(normal[s]);
            highFrom(e, s, QString("VoiceToText/voice_text_%1@2x.png").arg(high[s]));
        }
        t.push_back(e);
        // The entry is reused after a copy went into the table. The loop below overwrites the
        // file, high file and mode of all four states, so nothing of btnVoiceToText carries over.
        e.control = "btnTextToVoice";
        for (int s = 0; s < 4; ++s) {
            e.files[s] = QString("VoiceToText/text_voice_%1.png").arg(normal[s]);
            highFrom(e, s, twin(e.files[s]));
        }
        t.push_back(e);
    }

    // Shared and differently named sets.
    add({"btnSpeedSlip",
         "btnPictureInVideoScaleSlip",
         "btnRotateVideoSlip",
         "btnKeyFrame_Trans",
         "btnEditVideoTransparenSlip",
         "btnContrastSlip",
         "btnBrightnessSlip",
         "btnSaturationSlip",
         "btnWhiteBalanceSlip",
         "btnSharpSlip",
         "btnVignetteSlip",
         "btnBeautyBlurSlip",
         "btnBeautyBrightSlip",
         "btnBeautyToneSlip",
         "btnBeautyThinFaceSlip",
         "btnBeautyBigEyeSlip",
         "btnVideoVolumeSlip",
         "btnFadeInSlip",
         "btnFadeOutSlip",
         "btnNsLevelSlip",
         "btnMediaAnimationDurationSlip"},
        "btnSlip", NormalAndDisabled, twins);
    add({"btnTransDurationSlip"}, "btnSlip", NormalAndDisabled, none);
    add({"btnKeyFrame_Rotate", "btnKeyFrame_Scale"}, "btnSlip", NormalAndDisabled, [](SkinButtonEntry& e) {
        for (int s = kSkinNormal; s <= kSkinDown; ++s)
            highFrom(e, s, twin(QString("btnSlipOption") + kStateSuffix[s]));
    });
    add({"btnChromaKeyAlphaLowerSlip", "btnChromaKeyAlphaUpperSlip", "btnChromaKeyEdgeSizeSlip"}, "btnSlip",
        NormalAndDisabled, [](SkinButtonEntry& e) {
            for (int s = 0; s < 4; ++s)
                highFrom(e, s, twin(QString("btnSlipOption") + kStateSuffix[s]));
        });
    add({"btnTextTransSlip", "btnRotateTextSlip"}, "btnSlipOption", WithoutDisabled, twins);
    add({"btnZoomSlip"}, "btnVolumeSlip", WithoutDisabled, twins);
    add({"btnPlaySlip"}, "btnPlaySlip", AllFour, twinsButDisabled);
    add({"btnZoomIn", "btnZoomOut", "btnZoomAuto"}, {}, AllFour, [&](SkinButtonEntry& e) {
        twinsButDisabled(e);
        // The disabled picture is its normal-density file scaled to the button, in place of a
        // twin.
        highFrom(e, kSkinDisabled, e.files[kSkinDisabled]);
    });
    add({"btnFrmClose"}, "btnCloseApp", WithoutDisabled, normalResized);
    add({"btnMax"}, "btnMaxApp", WithoutDisabled, normalResized);
    add({"btnMin"}, "btnMinApp", WithoutDisabled, normalResized);
    add({"btnRestore"}, "btnRestoreApp", WithoutDisabled, normalResized);
    add({"btnShowMore", "btnReturnHome"}, {}, WithoutDisabled, normalResized);
    add({"btnTextFont", "btnVideoType", "btnAudioEffect", "btnAudioType", "btnSubtitleFont",
         "btnSelectChromaKeyColor", "btnSelectAspect"},
        "btnCombobox", AllFour, twinsButDisabled);
    add({"btnRecordAudioDevices"}, "btnCombobox", AllFour, twins);
    add({"btnReset_EditVideoTransparen", "btnTransReset", "btnReset_PictureInVideoScale",
         "btnReset_RotateVideo", "btnReset_PictureInVideoPos", "btnReset_ChromaKeyAlphaUpper",
         "btnReset_ChromaKeyAlphaLower", "btnReset_ChromaKeyEdgeSize"},
        "btnReset", WithoutDisabled, twins);
    add({"btnTransDurationReset", "btnResetSubtitlePos"}, "btnReset", WithoutDisabled, none);
    add({"btnLoadSubtitleFile"}, "btnAddNewSubtitle", WithoutDisabled, twins);
    add({"btnAddNewSubtitleInEdit", "btnLoadSubtitleFileInEdit"}, "btnAddSubtitle", WithoutDisabled, twins);
    add({"btnExportSubtitle"}, "btn_OutputSub", WithoutDisabled, twins);
    add({"btnStopRecordAudio1"}, "btnStopRecordAudio", WithoutDisabled, twins);
    add({"btnEditVideo_OK", "btnAddNewSubtitle_OK", "btnStopRecordAudio", "btnCropVideo_OK",
         "btnEditText_OK"},
        "btnOK", AllFour, none);
    add({"btnEditVideo_Cancel", "btnEditVideo_Reset", "btnReset_Trans", "btnEditText_Reset",
         "btnCropVideo_Cancel", "btnAddMosaic", "btnAddDelogo", "btnCropVideo_Reset", "btnEditText_Cancel"},
        "btnCancel", AllFour, none);
    // The set supplies all four names first, then the disabled one is swapped for
    // btnCancel1_Disable.png. No high-density names are given.
    add({"btnDeleteMosaic"}, "btnCancel", AllFour,
        [](SkinButtonEntry& e) { e.files[kSkinDisabled] = "btnCancel1_Disable.png"; });
    add({"btnSaveSubtitleStyle"}, "btnCancel", WithoutDisabled, none);
    add({"btnApplyToAllSubtitle"}, "btnSaveStyle", AllFour,
        [](SkinButtonEntry& e) { e.files[kSkinDisabled] = "btnCancel1_Disable.png"; });
    add({"btnStrokeSize_Up", "btnFontSize_Up", "btnFontSize_Up_Subtitle", "btnStrokeSize_Up_Subtitle"},
        "btnSpinUp", AllFour, none);
    add({"btnStrokeSize_Down", "btnFontSize_Down", "btnFontSize_Down_Subtitle",
         "btnStrokeSize_Down_Subtitle"},
        "btnSpinDown", AllFour, none);
    add({"btnSoundEffect", "btnMusic"}, "btnSmallTab", WithoutDisabled, none);
    add({"btnTabLocalVideo", "btnTabVideoHead", "btnTabBackGround"}, "btnSmallTab96", WithoutDisabled, none);
    add({"btnExportBg"}, "Export/btnBg", AllFour, none);
    add({"btnAddFilesBK"}, "btnImportBK", WithoutDisabled, twins);
    // Twins loaded at their own pixel size, not scaled to the button's box.
    auto twinsAsStored = [](SkinButtonEntry& e) { highTwins(e, shAsStored); };
    add({"btnKeyFrame_Left"}, "btnLeft", AllFour, twinsAsStored);
    add({"btnKeyFrame_Right"}, "btnRight", AllFour, twinsAsStored);
    // Both buttons share the same four pictures. The state words differ from kStateSuffix ("Hover"
    // for "_On"), so setEntry cannot build them.
    for (const char* control : {"btnKeyFrame_Add", "btnKeyFrame_Del"}) {
        SkinButtonEntry e;
        e.control = control;
        const char* states[4] = {"Normal", "Hover", "Down", "Disable"};
        for (int s = 0; s < 4; ++s)
            e.files[s] = QString("btnKeyFrame_Edit_%1.png").arg(states[s]);
        highTwins(e, shAsStored);
        t.push_back(e);
    }
    return t;
}

std::vector<SkinPictureEntry> buildPictures() {
    // The mode counts only when a high file is named; without one the entry is forced to shKeep. A
    // high file given without a mode also stays at shKeep, so applyPicture would not use it unless
    // normalDensityOnly is set, though SkinPictureFiles would still list it.
    auto pic = [](const QString& control, const QString& file, const QString& high = {},
                  SkinHighMode mode = shKeep) {
        SkinPictureEntry e;
        e.control = control;
        e.file = file;
        e.highFile = high;
        e.highMode = high.isEmpty() ? shKeep : mode;
        return e;
    };
    std::vector<SkinPictureEntry> t;
    t.push_back(pic("imgBK", "imgMainBk.bmp"));
    t.push_back(pic("btnSlip", "btnSlip_TimeLine.png"));
    t.push_back(pic("imgLogo", "logo30.png", "logo46.png", shResize));
    // Naming the same file twice makes a high-density screen show it scaled to the control, while
    // a normal one shows it at its stored size.
    t.push_back(pic("imgAddTip", "imgAddTip.png", "imgAddTip.png", shResize));
    t.push_back(pic("btnAddFiles", "iconImport.png", "iconImport@2x.png", shResize));
    t.push_back(pic("imgBKGauss", "imgBKGauss.png", "imgBKGauss.png", shResize));
    t.push_back(pic("imgNewCorner", "imgSmallNewCorner.png", "imgSmallNewCorner@2x.png", shResize));
    t.push_back(pic("btnRecord", "btnRecord_Normal.png", "btnRecord_Normal@2x.png", shResize));
    t.push_back(
        pic("btnVideoConvert", "btnVideoConvert_Normal.png", "btnVideoConvert_Normal@2x.png", shResize));
    t.push_back(pic("imgSaveOK", "imgSaveOK.png", "imgSaveOK@2x.png", shResize));
    SkinPictureEntry mute = pic("btnMuteWhenRecord", "chk_NoCheck.png", "chk_NoCheck@2x.png", shResize);
    // At high density applyPicture then skips chk_NoCheck.png altogether and goes straight to the
    // high file.
    mute.normalDensityOnly = true;
    t.push_back(mute);
    SkinPictureEntry aspect =
        pic("imgAspectRatio", "imgcircle_Normal.png", "imgcircle_Normal@2x.png", shResize);
    aspect.normalDensityOnly = true;
    t.push_back(aspect);
    SkinPictureEntry menu = pic("imgMenu_FileMenu", "Img_FileMenu_o.png", "Img_FileMenu_o@2x.png", shResize);
    // Img_FileMenu_o.png is fitted to the control at normal density as well, not only its "@2x"
    // version.
    menu.alwaysResize = true;
    t.push_back(menu);
    t.push_back(pic("btnExport", "Export/btnExport.png", "Export/btnExport@2x.png", shResize));
    for (const char* c : {"btnReturn", "btnCloseEdit", "btnCloseEdit_RecordAudio"})
        t.push_back(pic(c, "btnCloseEdit_Normal.png", "btnCloseEdit_Normal@2x.png", shResize));
    for (const char* c : {"btnTextReturn", "btnNoSettingsReturn"})
        t.push_back(pic(c, "btnReturn_Normal.png", "btnReturn_Normal@2x.png", shResize));
    t.push_back(pic("imgAddDelogo", "btnCancel_Normal.png", "btnCancel_Normal.png", shResize));
    t.push_back(pic("imgNoChromaKey", "imgNoChromaKey.png", "imgNoChromaKey@2x.png", shResize));
    return t;
}

// ---- loading ----

struct Loader {
    QString dir;
    bool high;

    // Plain joining, so dir has to end in a slash; LoadSkinImages sees to that.
    QString path(const QString& file) const { return dir + file; }

    // A stored picture; a missing one is logged and gives an empty picture.
    QPixmap stored(const QString& file) const {
        QPixmap picture;
        if (!QFileInfo(path(file)).isFile() || !picture.load(path(file)))
            WriteLog("LoadImages: missing skin picture " + path(file));
        return picture;
    }

    // The file resized to the box; the given picture is kept when the file is missing.
    QPixmap resized(const QPixmap& current, const QString& file, int width, int height) const {
        QPixmap picture = current;
        if (!LoadScaledPicture(picture, width, height, path(file)))
            WriteLog("LoadImages: missing skin picture " + path(file));
        return picture;
    }
};

void applyButton(const Loader& loader, TRdImageButton* button, const SkinButtonEntry& e) {
    // States without a file stay null, and all four setters below still run, so pictures the
    // button had before are replaced, not mixed with the new ones.
    QPixmap pictures[4];
    for (int s = 0; s < 4; ++s)
        if (!e.files[s].isEmpty())
            pictures[s] = loader.stored(e.files[s]);
    // The normal pictures are loaded first because resized() falls back on them: a missing "@2x"
    // file leaves the small picture in place. An shAsStored state has no such fallback and ends up
    // empty when its file is missing. The scaling box is the button's size at this moment, so the
    // button must still have its layout size.
    if (loader.high)
        for (int s = 0; s < 4; ++s) {
            if (e.highMode[s] == shResize)
                pictures[s] = loader.resized(pictures[s], e.highFiles[s], button->width(), button->height());
            else if (e.highMode[s] == shAsStored)
                pictures[s] = loader.stored(e.highFiles[s]);
        }
    button->SetPicNormal(pictures[kSkinNormal]);
    button->SetPicMouseOn(pictures[kSkinOn]);
    button->SetPicMouseDown(pictures[kSkinDown]);
    button->SetPicDisabled(pictures[kSkinDisabled]);
}

// Picture controls are labels (or picture buttons standing in for them).
QPixmap currentPicture(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->pixmap();
    if (auto* button = qobject_cast<TRdImageButton*>(control))
        return button->PicNormal();
    // Widgets of other classes count as having no picture, and setPicture ignores them likewise.
    return {};
}

void setPicture(QWidget* control, const QPixmap& picture) {
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setPixmap(picture);
    else if (auto* button = qobject_cast<TRdImageButton*>(control))
        button->SetPicNormal(picture);
}

void applyPicture(const Loader& loader, QWidget* control, const SkinPictureEntry& e) {
    const int w = control->width();
    const int h = control->height();
    // The picture already on the control serves as the fallback here, so a missing high file
    // leaves the control as it was.
    if (e.normalDensityOnly) {
        if (loader.high)
            setPicture(control, loader.resized(currentPicture(control), e.highFile, w, h));
        else
            setPicture(control, loader.stored(e.file));
        return;
    }
    // With alwaysResize the load starts from an empty picture, so a missing file leaves nothing to
    // show unless the high-density step below supplies one.
    QPixmap picture = e.alwaysResize ? loader.resized(QPixmap(), e.file, w, h) : loader.stored(e.file);
    if (loader.high && e.highMode == shResize)
        picture = loader.resized(picture, e.highFile, w, h);
    else if (loader.high && e.highMode == shAsStored)
        picture = loader.stored(e.highFile);
    setPicture(control, picture);
}
} // namespace

const std::vector<SkinButtonEntry>& SkinButtonTable() {
    // A local static is built on the first call, once even if several threads arrive together, and
    // the returned reference stays valid until the program ends.
    static const std::vector<SkinButtonEntry> table = buildButtons();
    return table;
}

const std::vector<SkinPictureEntry>& SkinPictureTable() {
    static const std::vector<SkinPictureEntry> table = buildPictures();
    return table;
}

const QStringList& SkinHighDensityAutoSizeButtons() {
    static const QStringList list = [] {
        // Each name here is also a control in the button table, so its pictures are already set
        // when LoadSkinImages goes through this list.
        QStringList l{"btnPlay",     "btnStop",   "btnPause",   "btnFullScreen", "btnRestoreFullScreen",
                      "btnVolume",   "btnZoomIn", "btnZoomOut", "btnZoomAuto",   "btnZoomSlip",
                      "btnFrmClose", "btnMax",    "btnMin",     "btnRestore",    "btnShowMore"};
        for (const char* c : {"btnReback", "btnRecover", "btnEdit", "btnMosaic", "btnSplit", "btnRemove",
                              "btnCrop", "btnScale", "btnFreezeFrame", "btnSetTime", "btnRecordAudio",
                              "btnKeyFrame", "btn_DelKeyFrame", "btnVoiceToText", "btnTextToVoice"})
            l << c;
        return l;
    }();
    return list;
}

QStringList SkinPictureFiles() {
    QStringList files;
    QSet<QString> seen;
    // Keeps the order of first use and drops repeats: btnSlip_Normal.png serves many sliders but
    // is listed once.
    auto add = [&](const QString& f) {
        if (!f.isEmpty() && !seen.contains(f)) {
            seen.insert(f);
            files << f;
        }
    };
    for (const SkinButtonEntry& e : SkinButtonTable())
        for (int s = 0; s < 4; ++s) {
            add(e.files[s]);
            // A button's high file is listed only if its mode makes applyButton load it. For the
            // pictures below, a named high file is enough.
            if (e.highMode[s] != shKeep)
                add(e.highFiles[s]);
        }
    for (const SkinPictureEntry& e : SkinPictureTable()) {
        add(e.file);
        add(e.highFile);
    }
    return files;
}

void LoadSkinImages(QWidget* form, const QString& imagesDir) {
    // The folder is stored before the check of the form, so a call with a null form still sets
    // g_strImagesDir. "skin" and "skin/" both end up as "skin/".
    g_strImagesDir = imagesDir.endsWith('/') ? imagesDir : imagesDir + '/';
    if (!form)
        return;
    const Loader loader{g_strImagesDir, UseHighDensityPictures()};

    // Has to come before the pictures are applied, because applyPicture scales the corner picture
    // to the size the control has then.
    if (auto* corner = form->findChild<QWidget*>("imgNewCorner"))
        corner->resize(ScaleByDpi(22), ScaleByDpi(11));

    // Entries whose control is not in the form, or is not of the wanted class, are skipped
    // silently, so the tables may name more controls than a given form has. When names repeat,
    // findChild returns just one match.
    for (const SkinButtonEntry& e : SkinButtonTable())
        if (auto* button = form->findChild<TRdImageButton*>(e.control))
            applyButton(loader, button, e);
    for (const SkinPictureEntry& e : SkinPictureTable())
        if (auto* control = form->findChild<QWidget*>(e.control))
            applyPicture(loader, control, e);

    // The restore button waits, hidden, where the full-screen button is.
    auto* restore = form->findChild<QWidget*>("btnRestoreFullScreen");
    auto* full = form->findChild<QWidget*>("btnFullScreen");
    // pos() is relative to the parent widget, so the two buttons coincide only while they share a
    // parent.
    if (restore) {
        restore->hide();
        if (full)
            restore->move(full->pos());
    }
    // Disabled along with hiding the button, so the menu does not offer to leave a full screen
    // that is not active.
    if (auto* action = form->findChild<QAction*>("popView_RestoreFullScreen"))
        action->setEnabled(false);

    // Comes after the pictures are loaded, since applyButton scales to the buttons' layout size
    // and automatic sizing could change it.
    if (loader.high)
        for (const QString& name : SkinHighDensityAutoSizeButtons())
            if (auto* button = form->findChild<TRdImageButton*>(name)) {
                button->SetStretch(false);
                button->SetAutoSize(true);
            }
}
