/*
 * Holds the choices of the output settings apart from the window that shows them. LoadFormatParam
 * fills the value lists from a format file, and then either SetDefaultParam or SetParamToCtrl
 * selects entries, so a format has to be loaded before these calls. The Chosen and Custom methods
 * apply the user's changes, and SaveParamFromeCtrl writes the selections to the shared output
 * record. Frame size, quality and bit rate depend on each other: the size decides which rates are
 * offered, the quality picks one of them, and a picked rate can change the quality.
 */
#include "export/FormatParamModel.h"

#include "core/Log.h"
#include "core/MemIniFile.h"

#include <QFile>
#include <cmath>

namespace ex {

namespace {

const QString kParameter = QStringLiteral("Parameter");

// With the default rounding mode a tie goes to the even number: 12.5 gives 12 and 13.5 gives 14,
// while 29.97 gives 30.
int32_t roundHalfEven(double v) {
    return int32_t(std::nearbyint(v));
}

// Selects the item of this text; else the custom entry when the list ends with it (true: the
// custom entry was chosen); else the first item.
bool selectOrCustom(ChoiceList& list, const QString& text, const QString& customEntry) {
    if (list.selectText(text))
        return false;
    if (list.endsWith(customEntry)) {
        list.itemIndex = list.count() - 1;
        return true;
    }
    list.itemIndex = list.isEmpty() ? -1 : 0;
    return false;
}

// For lists without a custom entry: an unknown value falls back to the first item, and an empty
// list gets -1.
void selectOrFirst(ChoiceList& list, const QString& text) {
    if (!list.selectText(text))
        list.itemIndex = list.isEmpty() ? -1 : 0;
}

} // namespace

void ClearVideoParam(TVideoParam& param) {
    param.bAudio = 0;
    param.nQuality = 0;
    param.fAspectRatio = 0;
    param.fFps = 0;
    param.nVideoRate = 0;
    param.nAudioRate = 0;
    param.nAudioSample = 0;
    param.nChannels = 0;
    param.szFrame = {};
    param.strExt.clear();
    param.strVCode.clear();
    param.strACode.clear();
}

FormatParamModel::FormatParamModel(ProjectOutput project, TVideoParam& videoParam)
    : m_project(project), m_param(videoParam) {}

TSize FormatParamModel::customFrame() const {
    return {m_project.szCustomFrame.width(), m_project.szCustomFrame.height()};
}

// Both tests are needed, since the last item of a list without a custom entry is an ordinary
// value.
bool FormatParamModel::IsCustomSelected(const ChoiceList& list) const {
    return list.isLastSelected() && list.endsWith(m_strCustomize);
}

void FormatParamModel::ClearCtrlData() {
    for (ChoiceList* list : {&cmbVideoCode, &cmbFrameSize, &cmbVideoRate, &cmbFrameRate, &cmbAudioCode,
                             &cmbAudioSample, &cmbAudioRate, &cmbChannels})
        list->clear();
}

void FormatParamModel::failLoad(const QString& why) {
    // Nothing of the format loaded before may stay: its lists would be saved as this format's.
    ClearCtrlData();
    // The empty extension is what SetDefaultParam takes as the sign that no format is loaded. The
    // path stays set for the log line and the callback.
    m_strCurrentExt.clear();
    m_bIsAudio = false;
    custom = CustomPanels{};
    WriteLog(QStringLiteral("LoadFormatParam failed (%1): %2").arg(why, m_strCurrentFormatPath));
    if (onLoadFailed)
        onLoadFailed(m_strCurrentFormatPath);
}

bool FormatParamModel::LoadFormatParam(const QString& strPath) {
    m_strCurrentFormatPath = strPath;
    if (strPath.isEmpty()) {
        failLoad(QStringLiteral("empty path"));
        return false;
    }
    const MemIniFile ini(strPath);
    const QString ext =
        ini.readString(QStringLiteral("Main"), QStringLiteral("ExtName"), QStringLiteral("???"));
    // The placeholder stands for a missing ExtName as well as for a file that could not be read;
    // loaded() tells the two apart for the log.
    if (ext.isEmpty() || ext.toUpper() == QLatin1String("???")) {
        failLoad(ini.loaded() ? QStringLiteral("no ExtName") : QStringLiteral("cannot read the file"));
        return false;
    }
    // Lower case matters here, because the GIF rules compare the extension with "gif" exactly.
    m_strCurrentExt = ext.toLower();
    ClearCtrlData();
    custom = CustomPanels{};

    const QString mediaType = ini.readString(QStringLiteral("Main"), QStringLiteral("MediaType"), QString());
    // A format without a MediaType, or with one other than "audio", is treated as video.
    m_bIsAudio = mediaType.compare(QLatin1String("audio"), Qt::CaseInsensitive) == 0;
    videoCtrlEnabled = !m_bIsAudio;
    if (!m_bIsAudio) {
        ReadConfigToCtrl(ini, QStringLiteral("vcodec"), nullptr, cmbVideoCode);
        bool hasDefault = false;
        // The aspect ratio decides which key is read, so after a change of the project's shape the
        // format has to be loaded again to offer fitting sizes.
        ReadConfigToCtrl(ini, FrameSizeKeyForAspect(m_project.nAspectRatio, customFrame()), &hasDefault,
                         cmbFrameSize);
        // The custom entry has to stay the last item of its list, because IsCustomSelected looks
        // for it there.
        cmbFrameSize.items << m_strCustomize;
        ReadConfigToCtrl(ini, QStringLiteral("b"), &hasDefault, cmbVideoRate);
        cmbVideoRate.items << m_strCustomize;
        ReadConfigToCtrl(ini, QStringLiteral("r"), &hasDefault, cmbFrameRate);
        cmbFrameRate.items << m_strCustomize;
    }
    ReadConfigToCtrl(ini, QStringLiteral("acodec"), nullptr, cmbAudioCode);
    ReadConfigToCtrl(ini, QStringLiteral("ar"), nullptr, cmbAudioSample);
    bool hasDefault = false;
    ReadConfigToCtrl(ini, QStringLiteral("ab"), &hasDefault, cmbAudioRate);
    ReadConfigToCtrl(ini, QStringLiteral("ac"), nullptr, cmbChannels);
    // The channel count is saved as the index plus one, so a list holding just a stereo entry
    // would be saved as 1. With mono put in front, stereo moves to index 1 and is saved as 2; a
    // selection already made moves with it.
    if (cmbChannels.count() == 1 && cmbChannels.items[0].contains(QLatin1Char('2'))) {
        cmbChannels.items.prepend(QStringLiteral("1 (Mono)"));
        if (cmbChannels.itemIndex >= 0)
            ++cmbChannels.itemIndex;
    }
    return true;
}

// A quality other than high or low gets the standard rate.
int32_t FormatParamModel::GetVideoRateByQuality(int32_t nQuality) const {
    if (nQuality == kQualityHigh)
        return m_nHighVideoRate;
    if (nQuality == kQualityLow)
        return m_nLowVideoRate;
    return m_nStandardVideoRate;
}

// Replaces the three quality rates and the bit rate list with those of a frame size. The exact
// size is tried first, then the similar one. When the file or both sections are missing, the
// earlier rates and list stay as they are.
void FormatParamModel::LoadVideoRateByFrameSize(const QString& strConfigPath, int32_t nWidth,
                                                int32_t nHeight) {
    if (strConfigPath.isEmpty() || !QFile::exists(strConfigPath))
        return;
    const MemIniFile ini(strConfigPath);
    QString section = FrameSizeSection(nWidth, nHeight);
    if (!ini.valueExists(section, QStringLiteral("b"))) {
        const TSize similar = GetSimilarFrameSize(nWidth, nHeight);
        section = FrameSizeSection(similar.cx, similar.cy);
        if (!ini.valueExists(section, QStringLiteral("b")))
            return;
    }
    m_nHighVideoRate = ini.readInteger(section, QStringLiteral("High"), 8000);
    m_nStandardVideoRate = ini.readInteger(section, QStringLiteral("Standard"), 6000);
    m_nLowVideoRate = ini.readInteger(section, QStringLiteral("Low"), 4000);

    QList<int32_t> values;
    // Parts that are not positive numbers are skipped, so "4000,x,6000" yields 4000 and 6000.
    for (const QString& item : ini.readString(section, QStringLiteral("b")).split(QLatin1Char(',')))
        if (const int32_t v = TextToIntDef(item, 0); v > 0)
            values << v;
    // At this point the quality rates are already the new ones, though the list keeps its old
    // items.
    if (values.isEmpty())
        return;
    // The current quality decides which rate is selected. The text of the old selection is the
    // fallback and has to be read before the list is cleared.
    int32_t target = GetVideoRateByQuality(m_nQuality);
    if (target <= 0)
        target = TextToIntDef(cmbVideoRate.text(), 0);
    cmbVideoRate.clear();
    for (int32_t v : values)
        cmbVideoRate.items << QString::number(v);
    cmbVideoRate.items << m_strCustomize;
    // An index in values is valid for the list too, as both have the same order and the custom
    // entry follows them. Without a match the middle is taken: for 4000, 6000, 8000 and the custom
    // entry, 4 / 2 = 2 selects 8000.
    cmbVideoRate.itemIndex = int(values.lastIndexOf(target));
    if (cmbVideoRate.itemIndex < 0)
        cmbVideoRate.itemIndex = cmbVideoRate.count() / 2;
    custom.videoRateVisible = false;
}

// Resets the record and the selections for a newly loaded format. The video part goes from frame
// to rates to selections, since each step reads the result of the one before.
void FormatParamModel::SetDefaultParam() {
    ClearVideoParam(m_param);
    m_param.nQuality = kQualityStandard;
    m_param.bAudio = m_bIsAudio ? kTrue : 0;
    // A failed load leaves no format: the record keeps no extension, so nothing can be exported.
    if (!m_bIsAudio && !m_strCurrentExt.isEmpty()) {
        // The file starts as the project is made: the frame and the rate the information panel
        // shows and the player's frame grid uses. A GIF keeps its own low rate.
        const bool ownFrame = m_project.nAspectRatio == kAspectCustom || m_project.bHasCustomFrame;
        // A project with its own frame and a rate of 30 starts at 30; without a positive rate of
        // its own it starts at 25. GIF takes 12 in both cases.
        m_param.fFps = m_strCurrentExt == QLatin1String("gif")      ? 12
                       : ownFrame && m_project.nCustomFrameRate > 0 ? float(m_project.nCustomFrameRate)
                                                                    : 25;
        const TSize projectFrame = customFrame();
        m_param.szFrame = ownFrame && projectFrame.cx > 0 && projectFrame.cy > 0
                              ? projectFrame
                              : GetDefaultFrameSize(m_project.nAspectRatio);
        // Has to come before nVideoRate is set, because GetVideoRateByQuality returns the rates
        // read here.
        LoadVideoRateByFrameSize(m_strCurrentFormatPath, m_param.szFrame.cx, m_param.szFrame.cy);
        // The project's own bit rate holds only while its frame is one the list does not offer;
        // a listed size takes the quality's rate (and the quality radios change it).
        if (m_project.bHasCustomFrame && cmbFrameSize.items.contains(FrameSizeText(m_param.szFrame))) {
            m_project.bHasCustomFrame = false;
            m_project.nCustomVideoRate = 0;
        }
        // The project's rate counts only if the flag survived the test above; otherwise the
        // standard quality decides.
        m_param.nVideoRate = m_project.bHasCustomFrame && m_project.nCustomVideoRate > 0
                                 ? m_project.nCustomVideoRate
                                 : GetVideoRateByQuality(kQualityStandard);

        if (selectOrCustom(cmbFrameSize, FrameSizeText(m_param.szFrame), m_strCustomize)) {
            custom.width = QString::number(m_param.szFrame.cx);
            custom.height = QString::number(m_param.szFrame.cy);
        }
        custom.sizeVisible = IsCustomSelected(cmbFrameSize);

        const QString fps = QString::number(roundHalfEven(m_param.fFps));
        // A rate the list lacks goes to the custom entry, with its number in the edit. In a list
        // without that entry the record itself is changed to 25, so that record and selection
        // agree.
        if (!cmbFrameRate.selectText(fps)) {
            if (cmbFrameRate.endsWith(m_strCustomize)) {
                cmbFrameRate.itemIndex = cmbFrameRate.count() - 1;
                custom.frameRate = fps;
            } else {
                m_param.fFps = 25;
                cmbFrameRate.selectText(QStringLiteral("25"));
            }
        }
        custom.frameRateVisible = IsCustomSelected(cmbFrameRate);

        // A format file may give 0 as a quality rate; 6000 then takes its place.
        if (m_param.nVideoRate <= 0)
            m_param.nVideoRate = 6000;
        if (!cmbVideoRate.selectText(QString::number(m_param.nVideoRate))) {
            if (cmbVideoRate.endsWith(m_strCustomize)) {
                cmbVideoRate.itemIndex = cmbVideoRate.count() - 1;
                custom.videoRate = QString::number(m_param.nVideoRate);
            } else {
                m_param.nVideoRate = 6000;
                cmbVideoRate.selectText(QStringLiteral("6000"));
            }
        }
        custom.videoRateVisible = IsCustomSelected(cmbVideoRate);
    }
    m_param.nAudioSample = 44100;
    cmbAudioSample.selectText(QStringLiteral("44100"));
    m_param.nChannels = 2;
    // Index 1 means two channels, by the same index plus one rule that SaveParamFromeCtrl uses.
    cmbChannels.itemIndex = cmbChannels.count() > 1 ? 1 : -1;
    m_param.nAudioRate = 128;
    cmbAudioRate.selectText(QStringLiteral("128"));
    m_param.strExt = m_strCurrentExt;
    // For an audio format this list is empty, so the video codec stays blank as cleared above.
    if (!cmbVideoCode.isEmpty()) {
        cmbVideoCode.itemIndex = 0;
        m_param.strVCode = cmbVideoCode.items[0];
    }
    if (!cmbAudioCode.isEmpty()) {
        cmbAudioCode.itemIndex = 0;
        m_param.strACode = cmbAudioCode.items[0];
    }
    // False stores the quality without touching the rate, which has just been selected.
    SetSelectQuality(kQualityStandard, false);
}

void FormatParamModel::SetParamToCtrl(const TVideoParam& pParam) {
    if (!m_bIsAudio) {
        // Comes first because it may rebuild the bit rate list and select the rate of the current
        // quality; the record's own rate is selected further down and wins.
        LoadVideoRateByFrameSize(m_strCurrentFormatPath, pParam.szFrame.cx, pParam.szFrame.cy);
        if (selectOrCustom(cmbFrameSize, FrameSizeText(pParam.szFrame), m_strCustomize)) {
            custom.width = QString::number(pParam.szFrame.cx);
            custom.height = QString::number(pParam.szFrame.cy);
        }
        custom.sizeVisible = IsCustomSelected(cmbFrameSize);
        // The lookup uses whole numbers, so a record with 29.97 would be shown as 30.
        const QString fps = QString::number(roundHalfEven(pParam.fFps));
        if (selectOrCustom(cmbFrameRate, fps, m_strCustomize))
            custom.frameRate = fps;
        custom.frameRateVisible = IsCustomSelected(cmbFrameRate);
        const QString rate = QString::number(pParam.nVideoRate);
        if (selectOrCustom(cmbVideoRate, rate, m_strCustomize))
            custom.videoRate = rate;
        custom.videoRateVisible = IsCustomSelected(cmbVideoRate);
    }
    selectOrFirst(cmbAudioSample, QString::number(pParam.nAudioSample));
    selectOrFirst(cmbAudioRate, QString::number(pParam.nAudioRate));
    selectOrFirst(cmbVideoCode, pParam.strVCode);
    selectOrFirst(cmbAudioCode, pParam.strACode);
    // The reverse of the saving rule: 2 channels select index 1. A count outside the list, such as
    // 0 or 6 with two entries, selects the first.
    const int channelIndex = pParam.nChannels - 1;
    cmbChannels.itemIndex = channelIndex >= 0 && channelIndex < cmbChannels.count() ? channelIndex
                            : cmbChannels.isEmpty()                                 ? -1
                                                                                    : 0;
    SetSelectQuality(pParam.nQuality, false);
}

// Reads custom values from the custom member, so the window has to copy its edits there
// beforehand. For an audio format the video fields of the record keep what they held.
void FormatParamModel::SaveParamFromeCtrl() {
    m_param.nQuality = m_nQuality;
    m_param.bAudio = m_bIsAudio ? kTrue : 0;
    if (!m_bIsAudio) {
        m_param.strVCode = cmbVideoCode.text();
        if (IsCustomSelected(cmbFrameSize)) {
            // One missing side discards both: a width of 1280 with an empty height saves the
            // default frame of the project's aspect ratio.
            const int32_t w = TextToIntDef(custom.width, 0), h = TextToIntDef(custom.height, 0);
            m_param.szFrame = (w == 0 || h == 0) ? GetDefaultFrameSize(m_project.nAspectRatio) : TSize{w, h};
        } else {
            m_param.szFrame = ParseFrameSizeText(cmbFrameSize.text());
        }
        m_param.fFps =
            float(TextToIntDef(IsCustomSelected(cmbFrameRate) ? custom.frameRate : cmbFrameRate.text(), 25));
        m_param.nVideoRate =
            TextToIntDef(IsCustomSelected(cmbVideoRate) ? custom.videoRate : cmbVideoRate.text(), 6000);
    }
    m_param.strACode = cmbAudioCode.text();
    m_param.nAudioRate = TextToIntDef(cmbAudioRate.text(), 128);
    m_param.nAudioSample = TextToIntDef(cmbAudioSample.text(), 44100);
    m_param.nChannels = cmbChannels.itemIndex + 1;
    m_param.strExt = m_strCurrentExt;
    // This runs for audio formats too, whose frame and rate are 0 after SetDefaultParam, so the
    // receiver has to cope with zeros.
    if (onProjectRatioAndFps)
        onProjectRatioAndFps(m_param.szFrame.cx, m_param.szFrame.cy, m_param.fFps);
}

// The quality is stored in every case. The bit rate follows only when bChange is set, the frame is
// a listed one without the project's custom flag, and there is a rate list.
void FormatParamModel::SetSelectQuality(int32_t nQuality, bool bChange) {
    m_nQuality = nQuality;
    if (!bChange || m_project.bHasCustomFrame || IsCustomSelected(cmbFrameSize) || cmbVideoRate.isEmpty())
        return;
    const int32_t rate = GetVideoRateByQuality(nQuality);
    if (cmbVideoRate.selectText(QString::number(rate))) {
        custom.videoRateVisible = false;
    } else {
        // The quality's rate is not offered, so the last item, the custom entry, is selected and
        // shows the number in its edit.
        cmbVideoRate.itemIndex = cmbVideoRate.count() - 1;
        custom.videoRate = QString::number(rate);
        custom.videoRateVisible = true;
    }
}

// The old text has to be compared before it is replaced, as it is the only mark of the custom
// entry. Renaming in place keeps the selected index valid.
void FormatParamModel::SetCustomizeText(const QString& text) {
    for (ChoiceList* list : {&cmbFrameSize, &cmbFrameRate, &cmbVideoRate})
        if (list->endsWith(m_strCustomize))
            list->items.last() = text;
    m_strCustomize = text;
}

void FormatParamModel::FrameSizeChosen(int index) {
    if (index < 0 || index >= cmbFrameSize.count())
        return;
    // Both values describe the selection being left, so they have to be read before itemIndex
    // changes.
    const bool wasCustom = IsCustomSelected(cmbFrameSize);
    const QString previous = cmbFrameSize.text();
    cmbFrameSize.itemIndex = index;
    if (!IsCustomSelected(cmbFrameSize)) {
        custom.sizeVisible = false;
        const TSize size = ParseFrameSizeText(cmbFrameSize.text());
        // Rebuilds the rate list for the new size and selects the current quality's rate, which
        // replaces a rate chosen by hand before.
        LoadVideoRateByFrameSize(m_strCurrentFormatPath, size.cx, size.cy);
        // With the flag cleared, the quality radios move the bit rate again.
        m_project.bHasCustomFrame = false;
        return;
    }
    // Choosing the custom entry a second time keeps the numbers already typed.
    if (wasCustom)
        return;
    // The edits start from the project's own frame, else from the listed size just left, else from
    // the aspect ratio's default. If the project has none and 1280 by 720 was selected, they show
    // 1280 and 720.
    TSize size = customFrame();
    if (size.cx <= 0 || size.cy <= 0)
        size = ParseFrameSizeText(previous);
    if (size.cx <= 0 || size.cy <= 0)
        size = GetDefaultFrameSize(m_project.nAspectRatio);
    custom.width = QString::number(size.cx);
    custom.height = QString::number(size.cy);
    custom.sizeVisible = true;
}

void FormatParamModel::FrameRateChosen(int index) {
    if (index < 0 || index >= cmbFrameRate.count())
        return;
    const bool wasCustom = IsCustomSelected(cmbFrameRate);
    cmbFrameRate.itemIndex = index;
    if (!IsCustomSelected(cmbFrameRate)) {
        custom.frameRateVisible = false;
        return;
    }
    if (wasCustom)
        return;
    // The project's rate is offered as the starting value, or 25 when it has none; the rate that
    // was selected before plays no part.
    custom.frameRate =
        m_project.nCustomFrameRate > 0 ? QString::number(m_project.nCustomFrameRate) : QStringLiteral("25");
    custom.frameRateVisible = true;
}

void FormatParamModel::VideoRateChosen(int index) {
    if (index < 0 || index >= cmbVideoRate.count())
        return;
    const bool wasCustom = IsCustomSelected(cmbVideoRate);
    const QString previous = cmbVideoRate.text();
    cmbVideoRate.itemIndex = index;
    if (!IsCustomSelected(cmbVideoRate)) {
        custom.videoRateVisible = false;
        if (!m_project.bHasCustomFrame) {
            const int32_t q =
                QualityForVideoRate(TextToIntDef(cmbVideoRate.text(), 0), m_nLowVideoRate, m_nHighVideoRate);
            // A negative result means no quality fits, and the current one stays. False is passed
            // because true would replace the rate just picked with the quality's own.
            if (q >= 0)
                SetSelectQuality(q, false);
        }
        return;
    }
    if (wasCustom)
        return;
    // Without a rate of the project, the edit starts from the listed rate that was selected until
    // now.
    custom.videoRate =
        m_project.nCustomVideoRate > 0 ? QString::number(m_project.nCustomVideoRate) : previous;
    custom.videoRateVisible = true;
}

void FormatParamModel::CustomVideoRateEdited(const QString& text) {
    // Stored as typed, with no limit applied; the range is enforced when the edit is left. A text
    // that is no number counts as 0 when the quality is looked up.
    custom.videoRate = text;
    const int32_t q = QualityForVideoRate(TextToIntDef(text, 0), m_nLowVideoRate, m_nHighVideoRate);
    if (q >= 0)
        SetSelectQuality(q, false);
}

QString FormatParamModel::CustomValueTyped(CustomEdit edit, const QString& text) {
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok);
    // Bit rates pass unchanged because they are limited only on leaving the edit. Text that is no
    // number, such as an empty field, passes too, so it can be cleared.
    if (!ok || edit == CustomEdit::VideoRate)
        return text;
    // Each of the three edits has its own last value. The reference lets the kept number be stored
    // for the next key typed in that same edit.
    int32_t& last = edit == CustomEdit::Width    ? m_nOldWidth
                    : edit == CustomEdit::Height ? m_nOldHeight
                                                 : m_nOldFrameRate;
    const int32_t kept = CustomEditWhileTyping(edit, value, last);
    last = kept;
    // An accepted value returns the text itself and not the number, so a typed "0720" keeps its
    // leading zero and the edit is not rewritten.
    return kept == value ? text : QString::number(kept);
}

// Empty text would be treated as 0 and brought into range, which is why the window does not call
// this for an emptied edit.
QString FormatParamModel::CustomValueLeft(CustomEdit edit, const QString& text) const {
    return QString::number(CustomEditOnLeave(edit, TextToIntDef(text, 0)));
}

} // namespace ex
