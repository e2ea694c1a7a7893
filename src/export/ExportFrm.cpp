/*
 * Runs the dialog that turns a chosen format, quality, name and folder into one job for the
 * progress window. LoadFormat has to fill the tile lists first; showing the dialog then selects a
 * category, which selects a tile, which loads that format into the settings dialog's model and
 * refreshes the labels and the default name. The settings dialog is handed the same TVideoParam
 * that m_param refers to, and the labels, the checks and the job are made from it. An export press
 * runs its checks in a fixed order and stops at the first that fails. Timeline, disk, folder
 * picker and message boxes are reached through replaceable function members.
 */
#include "export/ExportFrm.h"

#include "core/FolderUtils.h"
#include "core/MessageTipTypes.h"
#include "core/SizeText.h"
#include "core/TimeText.h"
#include "export/ExportGlobals.h"
#include "export/ExportRules.h"
#include "export/ExportStyle.h"
#include "export/FormatParamFrm.h"
#include "export/FormatSizeRules.h"
#include "timeline/ImageVideo.h"
#include "tracking/Tracking.h"
#include "widgets/DialogKeys.h"
#include "widgets/FormSupport.h"
#include "widgets/HalfTransLayerFrm.h"
#include "widgets/MessageTipFrm.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

using namespace ex::ui;

namespace {
const QString kExportSection = QStringLiteral("frmExport");

// Looks the text up once and ties it to no widget, so whoever shows it has to ask again after a
// language change, as retitle does.
QString exportText(const char* key, const char* fallback) {
    return ex::LangText(kExportSection, QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// A caption of the export's own section (or of the settings' section), read again on a
// language change.
template <class W> W* caption(W* w, const QString& section, const char* key, const char* fallback) {
    LangCaption(w, section, QString::fromLatin1(key), QString::fromUtf8(fallback));
    return w;
}
template <class W> W* exportCaption(W* w, const char* key, const char* fallback) {
    return caption(w, kExportSection, key, fallback);
}
// The quality words are read from the section frmFormatParam, not from this dialog's own.
template <class W> W* settingsCaption(W* w, const char* key, const char* fallback) {
    return caption(w, QStringLiteral("frmFormatParam"), key, fallback);
}

// Side of a square tile before scaling; it goes through px() wherever it is used.
constexpr int kTileFrame = 92;
// Marks a label as a tile and holds its index in the category's list; eventFilter knows tiles by
// this property being set.
const char* const kTileProp = "tileIndex";

// A blank folder stays empty instead of becoming "/", which would name the root; btnExportClick
// relies on that to refuse a missing folder. " /home/a " becomes "/home/a/".
QString folderWithSlash(const QString& folder) {
    QString f = folder.trimmed();
    if (!f.isEmpty() && !f.endsWith('/'))
        f += '/';
    return f;
}
} // namespace

// videoParam is kept by reference, so it has to outlive the dialog. Widgets made with new here get
// the dialog or one of its children as parent, and Qt deletes them with it.
TfrmExport::TfrmExport(ex::ProjectOutput project, TVideoParam& videoParam, QWidget* parent)
    : QDialog(parent), m_project(project), m_param(videoParam) {
    setObjectName(QStringLiteral("frmExport"));
    lblTitle = frameDialog(this, 862, 600, exportText("lblTitle", "Export"));
    btnFrmClose = closeBox(this);
    connect(btnFrmClose, &QPushButton::clicked, this, &QDialog::reject);
    m_frmFormatParam = new TfrmFormatParam(project, videoParam, this);

    // Category tabs above the tile lists.
    auto tab = [this](const char* key, const char* fallback, int x, Category c) {
        QPushButton* b = exportCaption(button(this, QString(), x, 57, 90, 30), key, fallback);
        b->setCheckable(true);
        b->setStyleSheet(QStringLiteral(
            "QPushButton{background:transparent;color:#A29C95;border:1px solid #333333;}"
            "QPushButton:checked{background:#2C2C2C;color:#E6E6E6;border:1px solid #4B4B4B;}"));
        // The lambda captures c by value, as the parameter is gone once the tab has been built.
        connect(b, &QPushButton::clicked, this, [this, b, c] {
            // The tab already shown keeps its choice (and the user's settings) as they are.
            if (c == m_category && box(c)->isVisible()) {
                // The click has already toggled the checkable button, so without this the tab
                // being shown would look unselected.
                b->setChecked(true);
                return;
            }
            SelectCategory(c);
        });
        return b;
    };
    lblVideos = tab("lblVideos", "Video", 20, catVideo);
    lblAudios = tab("lblAudios", "Audio", 110, catAudio);
    lblSubtitle = tab("lblSubtitle", "Subtitles", 200, catSubtitle);
    // The three lists share one rectangle and start hidden; SelectCategory shows the one that
    // belongs to its category.
    for (QScrollArea** sb : {&sbVideo, &sbAudio, &sbSubtitle}) {
        *sb = new QScrollArea(this);
        (*sb)->setGeometry(px(20), px(92), px(330), px(488));
        (*sb)->setWidget(new QWidget);
        (*sb)->widget()->setStyleSheet(QStringLiteral("background:#2C2C2C;"));
        (*sb)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        (*sb)->hide();
    }

    const int x0 = 380;
    exportCaption(label(this, QString(), x0, 96), "lblFileNameTip", "File name");
    edSaveName = new QLineEdit(this);
    edSaveName->setObjectName(QStringLiteral("edSaveName"));
    edSaveName->setGeometry(px(x0), px(118), px(460), px(30));
    edSaveName->setMaxLength(256);
    // Lets eventFilter stop forbidden characters as they are typed. Text that arrives without a
    // key press is checked only in btnExportClick.
    edSaveName->installEventFilter(this);
    exportCaption(label(this, QString(), x0, 160), "lblOutDirTip", "Save to");
    edSaveDir = new QLineEdit(this);
    edSaveDir->setObjectName(QStringLiteral("edSaveDir"));
    edSaveDir->setGeometry(px(x0), px(182), px(370), px(30));
    btnBrowser = button(this, QStringLiteral("…"), x0 + 380, 182, 80, 30);
    btnBrowser->setObjectName(QStringLiteral("btnBrowser"));
    connect(btnBrowser, &QPushButton::clicked, this, &TfrmExport::btnBrowserClick);

    m_settingsBox = new QWidget(this);
    m_settingsBox->setGeometry(px(x0), px(230), px(460), px(230));
    m_settingsBox->setAttribute(Qt::WA_StyledBackground);
    m_settingsBox->setStyleSheet(QStringLiteral("background:#26272B;border-radius:4px;"));
    exportCaption(label(m_settingsBox, QString(), 16, 12, 0xE6E6E6, 13), "lblOutputSettingsTip",
                  "Output settings");
    settingsCaption(label(m_settingsBox, QString(), 16, 52), "lblQualityTip", "Quality");
    rdHigh = settingsCaption(new QRadioButton(m_settingsBox), "lblHigh", "High");
    rdStandard = settingsCaption(new QRadioButton(m_settingsBox), "lblStandard", "Standard");
    rdNormal = settingsCaption(new QRadioButton(m_settingsBox), "lblNormal", "Low");
    int rx = 120;
    // q and radios run in parallel: the value at position i is what button i hands to
    // SetSelectQuality, so the two orders have to match.
    const int32_t q[] = {ex::kQualityHigh, ex::kQualityStandard, ex::kQualityLow};
    QRadioButton* radios[] = {rdHigh, rdStandard, rdNormal};
    for (int i = 0; i < 3; ++i) {
        radios[i]->move(px(rx), px(50));
        radios[i]->adjustSize();
        rx += 110;
        // The value is copied into the lambda because q ends with the constructor. Qt emits
        // clicked for a user's press but not for setChecked, so SetSelectQuality can set the
        // buttons without calling itself again.
        connect(radios[i], &QRadioButton::clicked, this, [this, v = q[i]] { SetSelectQuality(v, true); });
    }
    lblFrameSize = label(m_settingsBox, QString(), 16, 92, 0xE6E6E6, 12);
    btnSetting =
        exportCaption(button(m_settingsBox, QString(), 300, 86, 144, 28), "btnSetting", "Advanced settings");
    btnSetting->setObjectName(QStringLiteral("btnSetting"));
    connect(btnSetting, &QPushButton::clicked, this, &TfrmExport::btnSettingClick);
    exportCaption(label(m_settingsBox, QString(), 16, 140), "lblOutTimeTip", "Duration");
    lblTotalTime = label(m_settingsBox, QString(), 120, 140, 0xE6E6E6, 12);
    exportCaption(label(m_settingsBox, QString(), 16, 180), "lblOutSizeTip", "Size");
    lblOutSize = label(m_settingsBox, QString(), 120, 180, 0xE6E6E6, 12);

    btnExport = exportCaption(button(this, QString(), 680, 540, 160, 40, true), "btnExport", "Export");
    btnExport->setObjectName(QStringLiteral("btnExport"));
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    dlgkeys::SetDialogKeys(this, dlgkeys::Press(btnExport), dlgkeys::Press(btnFrmClose));

    freeBytes = [](const QString& folder) { return GetDiskFreeBytes(folder); };
    chooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this,
                                                 ex::LangText(QStringLiteral("msgMain"),
                                                              QStringLiteral("strSelectFolder"),
                                                              QStringLiteral("选择文件夹")),
                                                 edSaveDir->text());
    };
    messageBox = [this](const QString& text, int type) {
        TfrmMessageTip box(this);
        box.SetCaption(text);
        box.SetType(type);
        box.SetShowIconAndClose(true, true);
        box.exec();
        return box.m_nRet;
    };
    runConvert = [](TfrmConvert& frm) { frm.exec(); };
    // This and the next default read their global at each call, not now, so a dialog kept between
    // showings sees the current timeline.
    totalTime = [] { return g_nTotalTime; };
    rows = [] { return static_cast<const QList<PTimeLineItem>*>(g_ListItem); };
}

TfrmExport::~TfrmExport() = default;

const QList<ex::FormatEntry>& TfrmExport::list(Category c) const {
    return c == catVideo ? m_formats.videos : c == catAudio ? m_formats.audios : m_formats.subtitles;
}

QScrollArea* TfrmExport::box(Category c) const {
    return c == catVideo ? sbVideo : c == catAudio ? sbAudio : sbSubtitle;
}

void TfrmExport::LoadFormat(const QString& pfDir) {
    m_formats = ex::LoadFormatList(pfDir);
    for (Category c : {catVideo, catAudio, catSubtitle})
        buildTiles(c);
}

void TfrmExport::buildTiles(Category c) {
    // Deleting a child widget also removes it from its parent, so the host keeps no trace of the
    // old tiles. The list is cleared next because its pointers are dead.
    for (QWidget* w : m_tiles[c])
        delete w;
    m_tiles[c].clear();
    QWidget* host = box(c)->widget();
    const int col = box(c)->width() / 3;
    const auto& entries = list(c);
    for (int i = 0; i < entries.size(); ++i) {
        auto* frame = new QLabel(host);
        // Three tiles to a row, each centred in its column. Entry 4 lands in column 4 % 3 = 1 of
        // row 4 / 3 = 1, with its top at px(112) + px(20).
        frame->setGeometry(col * (i % 3) + (col - px(kTileFrame)) / 2, (i / 3) * px(112) + px(20),
                           px(kTileFrame), px(kTileFrame));
        frame->setAlignment(Qt::AlignCenter);
        frame->setProperty(kTileProp, i);
        frame->setObjectName(QStringLiteral("tile_") + entries[i].strName);
        frame->setToolTip(entries[i].strName);
        frame->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so hovering and clicking are both picked up in
        // eventFilter.
        frame->installEventFilter(this);
        m_tiles[c].append(frame);
    }
    // The row count is rounded up: 7 entries give (7 + 2) / 3 = 3 rows. The scroll area does not
    // resize its widget by itself, so this height decides how far the list scrolls.
    host->resize(box(c)->width() - px(4), ((int(entries.size()) + 2) / 3) * px(112) + px(20));
    paintTiles();
}

// Redraws the tiles of all categories from m_category, m_nSelected and the mouse position. No
// hover state is stored, so it has to run after each change of these.
void TfrmExport::paintTiles() {
    for (Category c : {catVideo, catAudio, catSubtitle}) {
        const auto& entries = list(c);
        for (int i = 0; i < m_tiles[c].size(); ++i) {
            auto* tile = static_cast<QLabel*>(m_tiles[c][i]);
            const bool selected = c == m_category && i == m_nSelected;
            // The selected tile never counts as hovered, so its picture stays the same under the
            // mouse.
            const bool hover = tile->underMouse() && !selected;
            const QString pic = selected ? entries[i].strimgSelected
                                : hover  ? entries[i].strimgOn
                                         : entries[i].strimgNormal;
            QPixmap pm(pic);
            // A picture that cannot be loaded gives a null pixmap; the tile then shows the
            // format's name in capitals and stays usable.
            if (pm.isNull()) {
                tile->setText(entries[i].strName.toUpper());
            } else {
                tile->setPixmap(pm.scaled(px(72), px(72), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            }
            tile->setStyleSheet(
                selected ? QStringLiteral("border:2px solid #FF8727;border-radius:6px;color:white;")
                         : QStringLiteral("border:none;color:#C8C8C8;"));
        }
    }
}

bool TfrmExport::eventFilter(QObject* o, QEvent* e) {
    if (o == edSaveName && e->type() == QEvent::KeyPress) {
        // Keys such as the arrows produce no text and pass through. Returning true for a forbidden
        // character keeps it from reaching the edit field.
        const QString t = static_cast<QKeyEvent*>(e)->text();
        if (!t.isEmpty() && ex::HasIllegalNameChar(t)) {
            QApplication::beep();
            return true;
        }
        return false;
    }
    // Objects without the property give an invalid QVariant and fall through to the base class.
    const QVariant idx = o->property(kTileProp);
    if (idx.isValid()) {
        if (e->type() == QEvent::Enter || e->type() == QEvent::Leave)
            paintTiles();
        // A tile is chosen on release, with whichever mouse button. The format is selected before
        // the name is made, because the default name depends on the output's extension and on
        // whether it is audio.
        if (e->type() == QEvent::MouseButtonRelease) {
            SelectFormat(idx.toInt());
            GetDefaultSaveName();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Switches tab and list, then selects a tile. m_category has to be set first, since SelectFormat
// and paintTiles work on the current category.
void TfrmExport::SelectCategory(Category c) {
    m_category = c;
    lblVideos->setChecked(c == catVideo);
    lblAudios->setChecked(c == catAudio);
    lblSubtitle->setChecked(c == catSubtitle);
    for (Category k : {catVideo, catAudio, catSubtitle})
        box(k)->setVisible(k == c);
    // If the category's list is empty this stays -1, which btnSettingClick and, for video and
    // audio, btnExportClick take as no format chosen.
    m_nSelected = -1;
    // Video and audio return to the tile used last; subtitles start at the first one.
    const int start = c == catVideo ? m_nSelectedVideo : c == catAudio ? m_nSelectedAudio : 0;
    if (!list(c).isEmpty()) {
        // Keeps a remembered index inside the list: index 6 with 4 entries becomes 3. The check
        // for an empty list is needed because std::clamp is undefined when its upper bound, here
        // -1, is below the lower one.
        SelectFormat(std::clamp(start, 0, int(list(c).size()) - 1));
        GetDefaultSaveName();
    }
    const bool subtitle = c == catSubtitle;
    m_settingsBox->setVisible(!subtitle);
}

// An index outside the list changes nothing, so the earlier selection stays. Choosing a video or
// audio tile again runs the loading and the defaults again.
void TfrmExport::SelectFormat(int index) {
    const auto& entries = list(m_category);
    if (index < 0 || index >= entries.size())
        return;
    m_nSelected = index;
    paintTiles();
    if (m_category == catSubtitle) {
        // For subtitle entries strConfigPath holds the format itself, not a path. In lower case it
        // becomes the file extension, with srt when it is empty.
        m_SubtitlesFormatType = entries[index].strConfigPath.isEmpty()
                                    ? QStringLiteral("srt")
                                    : entries[index].strConfigPath.toLower();
        return;
    }
    (m_category == catVideo ? m_nSelectedVideo : m_nSelectedAudio) = index;
    // The order matters: the format is loaded, its defaults are applied, and only then are the
    // labels and the quality read.
    ex::FormatParamModel& model = m_frmFormatParam->model();
    model.LoadFormatParam(entries[index].strConfigPath);
    model.SetDefaultParam();
    RereshOutputSizeAndFrame();
    // The quality comes from the model here, so it is only shown; passing true would send it back
    // into the model and save it.
    SetSelectQuality(model.m_nQuality, false);
    lblFrameSize->setVisible(!model.m_bIsAudio);
}

// The category alone does not decide: a format under the video tab whose extension counts as audio
// is treated as audio too.
bool TfrmExport::isAudioOutput() const {
    return m_category == catAudio || ex::IsAudioOutputExt(m_param);
}

// Depends on the folder, the current name and the chosen format, so it is called after each of the
// changes to folder or format made in this dialog.
void TfrmExport::GetDefaultSaveName() {
    // Like the video and audio names, the subtitle file's follows the interface language.
    ex::DefaultNames names{m_strDefaultVideoName, m_strDefaultAudioName,
                           ex::LangText(QStringLiteral("frmMain"), QStringLiteral("strDefaultName_Subtitle"),
                                        QStringLiteral("字幕"))};
    edSaveName->setText(ex::DefaultSaveTitle(edSaveDir->text(), edSaveName->text(), names,
                                             m_category == catSubtitle, isAudioOutput(), m_param.strExt,
                                             QDateTime::currentDateTime()));
    edSaveName->setCursorPosition(edSaveName->text().size());
}

// With bChange false it only marks the matching button; with true it also stores the quality. Qt
// refuses to uncheck the checked button of an exclusive set, so the mark moves through the
// setChecked(true) call, and a value equal to none of the three leaves the old mark.
void TfrmExport::SetSelectQuality(int32_t nQuality, bool bChange) {
    rdHigh->setChecked(nQuality == ex::kQualityHigh);
    rdStandard->setChecked(nQuality == ex::kQualityStandard);
    rdNormal->setChecked(nQuality == ex::kQualityLow);
    if (!bChange)
        return;
    // The model takes the quality and saves it before the refresh, because the labels are computed
    // from m_param.
    m_frmFormatParam->model().SetSelectQuality(nQuality, true);
    m_frmFormatParam->model().SaveParamFromeCtrl();
    RereshOutputSizeAndFrame();
}

// Length in microseconds: the selected item's when a part is exported and one is selected,
// otherwise the whole project's, or 0 without a totalTime function.
int64_t TfrmExport::durationUs() const {
    if (m_nExportType == 1 && g_SelectVideoTimeLineItem)
        return g_SelectVideoTimeLineItem->Duration();
    return totalTime ? totalTime() : 0;
}

void TfrmExport::RereshOutputSizeAndFrame() {
    lblFrameSize->setText(QStringLiteral("%1 x %2").arg(m_param.szFrame.cx).arg(m_param.szFrame.cy));
    // No layout manages these labels, so each is resized by hand after its text changes; a longer
    // text would otherwise be cut off.
    lblFrameSize->adjustSize();
    const int64_t us = durationUs();
    lblOutSize->setText(FormatByteSize(ex::EstimateOutputBytes(m_param, us)) + ' ' +
                        exportText("strEstimate", "(estimated)"));
    lblOutSize->adjustSize();
    // The formatter takes milliseconds: 61,500,000 µs are passed as 61,500.
    lblTotalTime->setText(FormatTimeMsHMSCenti(us / 1000));
    lblTotalTime->adjustSize();
}

void TfrmExport::btnSettingClick() {
    // Without a selected tile, or for subtitles, no format parameters are loaded that could be
    // edited.
    if (m_nSelected < 0 || m_category == catSubtitle)
        return;
    {
        // The main window and this dialog dim while the settings are open.
        TfrmHalfTransLayer layer(this), ownLayer(this);
        layer.SetAlpha(180);
        ownLayer.SetAlpha(180);
        // Without a parent there is no main window to dim, and only this dialog's own layer is
        // shown. Both layers go away at the end of the block.
        if (parentWidget())
            layer.ShowOver(parentWidget()->window());
        ownLayer.ShowOver(this);
        m_frmFormatParam->exec();
    }
    // The result of exec is not looked at: labels and quality buttons are read again however the
    // settings were closed.
    RereshOutputSizeAndFrame();
    SetSelectQuality(m_frmFormatParam->model().m_nQuality, false);
}

void TfrmExport::btnBrowserClick() {
    const QString folder = chooseFolder ? chooseFolder() : QString();
    // An empty answer means the picker was cancelled, so the current folder and name stay.
    if (folder.isEmpty())
        return;
    edSaveDir->setText(folderWithSlash(folder));
    if (onSaveDirChosen)
        onSaveDirChosen(edSaveDir->text());
    // Comes after the new folder is in the field, because the default name is made for that
    // folder.
    GetDefaultSaveName();
}

// Keeps the text in m_lastMessage even when no box is shown. Without a messageBox function it
// answers kDlgOk, so a question counts as agreed to.
int TfrmExport::tell(const QString& key, const QString& fallback, int type) {
    m_lastMessage = ex::LangText(kExportSection, key, fallback);
    return messageBox ? messageBox(m_lastMessage, type) : kDlgOk;
}

// Checks name, folder, free space, format, path length and material in that order, then fills the
// job and runs the progress window. Each failed check shows one message and returns false.
bool TfrmExport::btnExportClick() {
    // The press is counted by role: the category and the format, never the name or the folder.
    const QString role = m_category == catSubtitle ? QStringLiteral("subtitle,") + m_SubtitlesFormatType
                         : m_category == catAudio  ? QStringLiteral("audio,") + m_param.strExt
                                                   : QStringLiteral("video,") + m_param.strExt;
    DTrackTask(DGetInstance(0), "ExportButton", role.toUtf8().constData());
    QString name = edSaveName->text().trimmed();
    if (name.isEmpty()) {
        tell(QStringLiteral("strEmptylName"), QStringLiteral("Please enter a file name."), MSGTIP_TYPE_OK);
        return false;
    }
    if (ex::HasIllegalNameChar(edSaveName->text())) {
        tell(QStringLiteral("strIllegalName"),
             QStringLiteral("A file name may not contain \" / \\ : ? * < > |"), MSGTIP_TYPE_OK);
        return false;
    }
    const QString folder = folderWithSlash(edSaveDir->text());
    if (folder.isEmpty() || !IsFolderWritable(folder)) {
        tell(QStringLiteral("strDirCannotCreate"),
             QStringLiteral("The folder cannot be written. Please choose another one."), MSGTIP_TYPE_OK);
        return false;
    }
    // Creates missing folders before the free space is asked for; an existing folder is left as it
    // is.
    QDir().mkpath(folder);
    const bool subtitle = m_category == catSubtitle;
    const int64_t seconds = (totalTime ? totalTime() : 0) / 1000000;
    const double needMB =
        subtitle ? 0.0 : ex::EstimateOutputSize(m_param.nVideoRate, m_param.nAudioRate, seconds);
    // Dividing as double keeps fractions of a megabyte: 1,572,864 bytes are 1.5 MB.
    const double freeMB = double(freeBytes ? freeBytes(folder) : GetDiskFreeBytes(folder)) / 1024.0 / 1024.0;
    // The second test is for subtitles: they need 0 MB, so on a full disk 0 < 0 is false and only
    // freeMB <= 0 stops the export.
    if (freeMB < needMB || freeMB <= 0) {
        tell(QStringLiteral("strNotEnoughSpace"),
             QStringLiteral("There is not enough free space in this folder."), MSGTIP_TYPE_OK);
        return false;
    }
    const QString ext = subtitle ? m_SubtitlesFormatType : m_param.strExt;
    // Subtitles are judged by their extension alone, which starts as srt; video and audio also
    // need a selected tile.
    if (ext.isEmpty() || (!subtitle && m_nSelected < 0)) {
        tell(QStringLiteral("strNoFormat"), QStringLiteral("Please choose an output format."),
             MSGTIP_TYPE_OK);
        return false;
    }
    if (ex::NameTooLong(folder, name, ext)) {
        if (tell(QStringLiteral("strNameTooLong"), QStringLiteral("The path is too long; shorten the name?"),
                 MSGTIP_TYPE_OKCANCEL) != kDlgOk)
            return false;
        // An empty result means that the folder leaves no room for even a shortened name.
        name = ex::FitNameToPathLimit(folder, name, ext);
        if (name.isEmpty()) {
            tell(QStringLiteral("strDirTooLong"),
                 QStringLiteral("The folder path is too long for any file name."), MSGTIP_TYPE_OK);
            return false;
        }
        // Shows the shortened name in the field, so the user sees what the file will be called.
        edSaveName->setText(name);
    }
    const QList<PTimeLineItem>* projectRows = rows ? rows() : nullptr;
    QString trackName, missingPath;
    // Subtitle files are made from text cues, so missing media does not stop them.
    if (!subtitle && ex::FindMissingMaterial(projectRows, m_project.nAspectRatio, trackName, missingPath)) {
        // tell is not used here because the two placeholders have to be filled before the message
        // is shown.
        m_lastMessage = ex::LangText(kExportSection, QStringLiteral("strMaterialNotExists"),
                                     QStringLiteral("The material of track \"%s\" was not found: %s"));
        for (const QString& part : {trackName, missingPath}) {
            // The leftmost placeholder is replaced each time, so the track name takes the first
            // and the path the second. A translation with a single placeholder shows just the
            // track name.
            const qsizetype at = m_lastMessage.indexOf(QLatin1String("%s"));
            if (at >= 0)
                m_lastMessage.replace(at, 2, part);
        }
        if (messageBox)
            messageBox(m_lastMessage, MSGTIP_TYPE_OK);
        return false;
    }

    ex::ConvertJob job;
    job.bSubtitle = subtitle;
    // Subtitles go out as type 0 even when a part export was asked for.
    job.nExportType = subtitle ? 0 : m_nExportType;
    job.param = m_param;
    // Only the job's copy gets the subtitle extension; m_param keeps the one of the video or audio
    // format.
    if (subtitle)
        job.param.strExt = ext;
    // The custom size counts only when both sides are above 0: a custom frame of 0 x 720 falls
    // back to the default size for the aspect ratio.
    job.projectFrame = m_project.nAspectRatio == ex::kAspectCustom && m_project.szCustomFrame.width() > 0 &&
                               m_project.szCustomFrame.height() > 0
                           ? TSize{m_project.szCustomFrame.width(), m_project.szCustomFrame.height()}
                           : ex::GetDefaultFrameSize(m_project.nAspectRatio);
    job.bProjectHasAudio = ex::ProjectHasAudio(projectRows);
    // Made after any shortening, so the path is unique for the name really used. The global keeps
    // it until done clears it.
    g_strExportFile = ex::UniqueExportPath(folder, name, ext);
    job.strSavePath = g_strExportFile;
    if (subtitle) {
        job.cues = ex::CollectSubtitleCues(
            projectRows,
            ex::LangText(QStringLiteral("frmMain"), QStringLiteral("strDefaultSubtitle"), QString()));
    } else if (job.nExportType == 1) {
        job.parts = ex::SnapshotParts(projectRows);
    } else {
        // The whole project is captured for the output's frame size and frame rate, and the job
        // carries this snapshot instead of the timeline rows.
        job.plan = ex::SnapshotProject(projectRows, m_project.nAspectRatio,
                                       QSize(m_param.szFrame.cx, m_param.szFrame.cy), ex::StoredTextPicture,
                                       m_param.fFps);
        if (job.plan.items.isEmpty()) {
            tell(QStringLiteral("strEmptyProject"),
                 QStringLiteral("There is nothing on the timeline to export."), MSGTIP_TYPE_OK);
            return false;
        }
    }
    // Both values outlive an export and have to be reset before the next: the shown progress never
    // goes back, and a leftover cancel flag would close this dialog after a finished run.
    g_nLastExportPercent = 0;
    g_bCancelExport = false;
    {
        TfrmHalfTransLayer layer(this);
        layer.SetAlpha(180);
        layer.ShowOver(this);
        // job is moved from and must not be used afterwards. The callbacks below have to be set
        // before runConvert, which by default blocks until the window closes.
        TfrmConvert frm(std::move(job), this);
        frm.archiveProject = archiveProject;
        frm.customerServiceUrl = customerServiceUrl;
        if (runConvert)
            runConvert(frm);
    }
    // A cancelled export closes this dialog as well, yet the method still returns true because the
    // export was started.
    if (g_bCancelExport.load())
        reject();
    return true;
}

void TfrmExport::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        // Kept between showings, the dialog (and its Advanced settings) may have been made in
        // another language.
        RetranslateCaptions(this);
        retitle();
        // The estimate's suffix is built into the label text and is not a caption, so it needs a
        // refresh. A hidden dialog can skip it, as showEvent refreshes anyway.
        if (isVisible())
            RereshOutputSizeAndFrame();
    }
    QDialog::changeEvent(e);
}

// The title depends on m_nExportType, which the caller may change between showings, so showEvent
// calls this as well as the language change.
void TfrmExport::retitle() {
    lblTitle->setText(m_nExportType == 1
                          ? ex::LangText(QStringLiteral("frmMain"), QStringLiteral("popOption_ExportPart"),
                                         QStringLiteral("Export selected part"))
                          : exportText("lblTitle", "Export"));
    lblTitle->adjustSize();
}

// Fits the tabs and tiles to the timeline as it is at this showing, before a category is selected.
void TfrmExport::showEvent(QShowEvent* e) {
    retitle();
    const QList<PTimeLineItem>* projectRows = rows ? rows() : nullptr;
    const bool hasAudio = ex::ProjectHasAudio(projectRows);
    const bool hasSubtitles = ex::HasSubtitleItems(projectRows, m_nExportType);
    lblAudios->setVisible(hasAudio);
    lblSubtitle->setVisible(hasSubtitles);
    // Closes the gap when the audio tab is hidden: in the constructor's unscaled numbers the
    // subtitle tab then sits at 20 + 90 = 110 instead of 200.
    lblSubtitle->move(hasAudio ? lblAudios->x() + lblAudios->width() : lblVideos->x() + lblVideos->width(),
                      lblSubtitle->y());
    // A project of sound only offers no GIF: the last video tile is hidden.
    if (!m_tiles[catVideo].isEmpty())
        m_tiles[catVideo].last()->setVisible(!ex::HasOnlyAudioTracks(projectRows));
    // A request for subtitles holds only if there are subtitle items; otherwise the dialog opens
    // on video.
    SelectCategory(m_SubtitleShow && hasSubtitles ? catSubtitle : catVideo);
    // SelectCategory refreshes the labels only through a video or audio tile, so this call covers
    // subtitles and empty lists.
    RereshOutputSizeAndFrame();
    QDialog::showEvent(e);
}

// QDialog sends both accept and reject through done, so the output path is forgotten whichever way
// the dialog closes.
void TfrmExport::done(int r) {
    g_strExportFile.clear();
    QDialog::done(r);
}
