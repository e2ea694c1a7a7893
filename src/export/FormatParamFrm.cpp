/*
 * Shows the lists and rules of a FormatParamModel as a dialog and passes the user's choices back
 * to it. Every choice takes the same path: a signal calls the model, then SyncFromModel rewrites
 * the controls from the model's state. The typed custom values live in the edits until
 * takeCustomTexts copies them over, so that has to run before a step that refreshes the controls
 * or saves. Showing the window loads the output record into the model, and OK writes the model
 * back to that record.
 */
#include "export/FormatParamFrm.h"
#include "widgets/FormSupport.h"

#include "export/ExportRules.h"
#include "export/ExportStyle.h"
#include "widgets/DialogKeys.h"
#include "widgets/WindowPlacement.h"

#include <QComboBox>
#include <QEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

using namespace ex::ui;

namespace {
const QString kFormatSection = QStringLiteral("frmFormatParam");

QString formatParamText(const char* key, const char* fallback) {
    return ex::LangText(kFormatSection, QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// A caption of the settings' section, read again on a language change.
template <class W> W* caption(W* w, const char* key, const char* fallback) {
    LangCaption(w, kFormatSection, QString::fromLatin1(key), QString::fromUtf8(fallback));
    return w;
}

// Refilling moves the current index, but the window listens to activated, which Qt sends for a
// user's choice and not for these calls. An itemIndex of -1 leaves the combo with nothing
// selected.
void fill(QComboBox* combo, const ex::ChoiceList& list) {
    combo->clear();
    combo->addItems(list.items);
    combo->setCurrentIndex(list.itemIndex);
}

// An edit that is none of the first three counts as the video rate, so a further custom edit needs
// its own test here.
ex::CustomEdit editKind(const TfrmFormatParam* f, const QLineEdit* e) {
    if (e == f->edCustomWidth)
        return ex::CustomEdit::Width;
    if (e == f->edCustomHeight)
        return ex::CustomEdit::Height;
    if (e == f->edCustomFrameRate)
        return ex::CustomEdit::FrameRate;
    return ex::CustomEdit::VideoRate;
}

// Leaving an edit brings its value into range.
class LeaveFilter : public QObject {
public:
    LeaveFilter(QObject* parent, std::function<void()> onLeave)
        : QObject(parent), m_onLeave(std::move(onLeave)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusOut)
            m_onLeave();
        // Returning false lets the edit handle the focus change itself as well.
        return false;
    }

private:
    std::function<void()> m_onLeave;
};
} // namespace

// The output record is held by reference, here and in the model, so it has to outlive the window.
TfrmFormatParam::TfrmFormatParam(ex::ProjectOutput project, TVideoParam& videoParam, QWidget* parent)
    : QDialog(parent), m_model(project, videoParam), m_param(videoParam),
      m_bHasCustomFrame(project.bHasCustomFrame) {
    m_lblTitle = frameDialog(this, 600, 560, formatParamText("lblTitle", "Output settings"));
    btnFrmClose = closeBox(this);
    connect(btnFrmClose, &QPushButton::clicked, this, &QDialog::reject);

    caption(label(this, QString(), 30, 56), "lblQualityTip", "Quality");
    rdHigh = caption(new QRadioButton(this), "lblHigh", "High");
    rdStandard = caption(new QRadioButton(this), "lblStandard", "Standard");
    rdNormal = caption(new QRadioButton(this), "lblNormal", "Low");
    int x = 140;
    for (QRadioButton* r : {rdHigh, rdStandard, rdNormal}) {
        r->move(px(x), px(54));
        r->adjustSize();
        x += 120;
    }
    const int32_t q[] = {ex::kQualityHigh, ex::kQualityStandard, ex::kQualityLow};
    QRadioButton* radios[] = {rdHigh, rdStandard, rdNormal};
    // The two arrays are matched by position. A click passes true so that the quality also moves
    // the bit rate; setChecked in SyncFromModel does not send clicked, so refreshing the radios
    // does not come back here.
    for (int i = 0; i < 3; ++i)
        connect(radios[i], &QRadioButton::clicked, this, [this, v = q[i]] {
            m_model.SetSelectQuality(v, true);
            SyncFromModel();
        });

    // Builds one labelled list and stores it in the member passed by reference. The handler
    // captures a copy of the pointer, because the reference itself is gone once the row is built.
    auto row = [this](QWidget* panel, const char* key, const char* fallback, int y, QComboBox*& combo) {
        caption(label(panel, QString(), 30, y + 4), key, fallback);
        combo = new QComboBox(panel);
        combo->setGeometry(px(170), px(y), px(200), px(28));
        connect(combo, qOverload<int>(&QComboBox::activated), this,
                [this, c = combo](int i) { listChosen(c, i); });
    };
    pnVideo = new QWidget(this);
    pnVideo->setGeometry(0, px(90), width(), px(228));
    caption(label(pnVideo, QString(), 20, 0, 0xE6E6E6, 13), "lblVideoTip", "Video");
    row(pnVideo, "lblVideoCodeTip", "Codec", 30, cmbVideoCode);
    row(pnVideo, "lblFrameSizeTip", "Frame size", 70, cmbFrameSize);
    row(pnVideo, "lblFrameRateTip", "Frame rate", 110, cmbFrameRate);
    row(pnVideo, "lblVBitRateTip", "Bit rate (kbit/s)", 150, cmbVideoRate);
    cmbFrameRate->setToolTip(formatParamText("strFrameRateHint", "Frames per second of the output"));

    auto edit = [this](QWidget* parent, int x, int digits) {
        auto* e = new QLineEdit(parent);
        e->setGeometry(px(x), 0, px(70), px(28));
        e->setMaxLength(digits);
        // The pattern accepts an empty text, so the user can clear the field before typing a new
        // number. Ranges are handled by customEdited during typing and by customLeft afterwards.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        connect(e, &QLineEdit::textEdited, this, [this, e] { customEdited(e); });
        // The filter is a child of the edit it watches, so both are deleted together.
        e->installEventFilter(new LeaveFilter(e, [this, e] { customLeft(e); }));
        return e;
    };
    pnCustomSize = new QWidget(pnVideo);
    pnCustomSize->setGeometry(px(380), px(70), px(200), px(28));
    edCustomWidth = edit(pnCustomSize, 0, ex::CustomEditMaxDigits(ex::CustomEdit::Width));
    new QLabel(QStringLiteral("x"), pnCustomSize);
    pnCustomSize->findChild<QLabel*>()->move(px(76), px(5));
    edCustomHeight = edit(pnCustomSize, 90, ex::CustomEditMaxDigits(ex::CustomEdit::Height));
    pnCustomFrameRate = new QWidget(pnVideo);
    pnCustomFrameRate->setGeometry(px(380), px(110), px(100), px(28));
    edCustomFrameRate = edit(pnCustomFrameRate, 0, ex::CustomEditMaxDigits(ex::CustomEdit::FrameRate));
    pnCustomVideoRate = new QWidget(pnVideo);
    pnCustomVideoRate->setGeometry(px(380), px(150), px(100), px(28));
    edCustomVideoRate = edit(pnCustomVideoRate, 0, ex::CustomEditMaxDigits(ex::CustomEdit::VideoRate));
    // A second handler on this edit, run after the customEdited one because that was connected
    // first. The typed rate may change the quality, so the radios are refreshed at once.
    connect(edCustomVideoRate, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_model.CustomVideoRateEdited(t);
        SyncFromModel();
    });

    pnAudio = new QWidget(this);
    pnAudio->setGeometry(0, px(318), width(), px(190));
    caption(label(pnAudio, QString(), 20, 0, 0xE6E6E6, 13), "lblAudioTip", "Audio");
    row(pnAudio, "lblACodeTip", "Codec", 30, cmbAudioCode);
    row(pnAudio, "lblAudioSampleTip", "Sample rate (Hz)", 70, cmbAudioSample);
    row(pnAudio, "lblChannel", "Channels", 110, cmbChannels);
    row(pnAudio, "lblABitRateTip", "Bit rate (kbit/s)", 150, cmbAudioRate);

    btnCancel = caption(button(this, QString(), 180, 510, 110, 32), "btnCancel", "Cancel");
    btnOK = caption(button(this, QString(), 310, 510, 110, 32, true), "btnOK", "OK");
    btnOK->setObjectName(QStringLiteral("btnOK"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmFormatParam::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmFormatParam::btnCancelClick);
    dlgkeys::SetDialogKeys(this, dlgkeys::Press(btnOK), dlgkeys::Press(btnCancel));
    // The model recognises its custom entry by this text, so it has to be the same one that ends
    // the lists.
    m_model.SetCustomizeText(formatParamText("strCustomize", "Custom"));
}

// Sets the texts that were not registered through caption, which RetranslateCaptions therefore
// does not cover. The model renames its custom entries here, and the combo boxes show the new word
// after the next SyncFromModel.
void TfrmFormatParam::LoadLang() {
    m_lblTitle->setText(formatParamText("lblTitle", "Output settings"));
    m_lblTitle->adjustSize();
    cmbFrameRate->setToolTip(formatParamText("strFrameRateHint", "Frames per second of the output"));
    m_model.SetCustomizeText(formatParamText("strCustomize", "Custom"));
}

void TfrmFormatParam::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        // Kept with the export dialog between showings: made in the language of its first one.
        LoadLang();
        RetranslateCaptions(this);
    }
    QDialog::changeEvent(e);
}

// Overwrites the controls with the model's state. Custom texts that takeCustomTexts has not yet
// copied are lost here, except a bit rate that is still being typed. The flag makes listChosen
// ignore calls during the refill.
void TfrmFormatParam::SyncFromModel() {
    m_bSyncing = true;
    fill(cmbVideoCode, m_model.cmbVideoCode);
    fill(cmbFrameSize, m_model.cmbFrameSize);
    fill(cmbVideoRate, m_model.cmbVideoRate);
    fill(cmbFrameRate, m_model.cmbFrameRate);
    fill(cmbAudioCode, m_model.cmbAudioCode);
    fill(cmbAudioSample, m_model.cmbAudioSample);
    fill(cmbAudioRate, m_model.cmbAudioRate);
    fill(cmbChannels, m_model.cmbChannels);
    for (QComboBox* c : {cmbVideoCode, cmbFrameSize, cmbVideoRate, cmbFrameRate})
        c->setEnabled(m_model.videoCtrlEnabled);
    for (QComboBox* c : {cmbAudioCode, cmbAudioSample, cmbAudioRate, cmbChannels})
        c->setEnabled(m_model.audioCtrlEnabled);
    const ex::CustomPanels& c = m_model.custom;
    pnCustomSize->setVisible(c.sizeVisible);
    edCustomWidth->setText(c.width);
    edCustomHeight->setText(c.height);
    pnCustomFrameRate->setVisible(c.frameRateVisible);
    edCustomFrameRate->setText(c.frameRate);
    pnCustomVideoRate->setVisible(c.videoRateVisible);
    // This runs on each key typed into the rate edit; setting its text then would move the cursor
    // to the end.
    if (!edCustomVideoRate->hasFocus())
        edCustomVideoRate->setText(c.videoRate);
    // Radios of one parent exclude each other in Qt, so the call that passes true also unchecks
    // the former one, whatever the order of the three lines.
    rdHigh->setChecked(m_model.m_nQuality == ex::kQualityHigh);
    rdStandard->setChecked(m_model.m_nQuality == ex::kQualityStandard);
    rdNormal->setChecked(m_model.m_nQuality == ex::kQualityLow);
    m_bSyncing = false;
}

void TfrmFormatParam::listChosen(QComboBox* combo, int index) {
    if (m_bSyncing)
        return;
    // Taken before the model acts, since SyncFromModel at the end would otherwise put older texts
    // back into the edits.
    takeCustomTexts();
    if (combo == cmbFrameSize)
        m_model.FrameSizeChosen(index);
    else if (combo == cmbFrameRate)
        m_model.FrameRateChosen(index);
    else if (combo == cmbVideoRate)
        m_model.VideoRateChosen(index);
    else {
        // These five lists have no effect on other controls, so storing the index is enough. Both
        // arrays must keep the same order, because a list is found by its combo's position.
        ex::ChoiceList* lists[] = {&m_model.cmbVideoCode, &m_model.cmbAudioCode, &m_model.cmbAudioSample,
                                   &m_model.cmbAudioRate, &m_model.cmbChannels};
        QComboBox* combos[] = {cmbVideoCode, cmbAudioCode, cmbAudioSample, cmbAudioRate, cmbChannels};
        for (int i = 0; i < 5; ++i)
            if (combos[i] == combo)
                lists[i]->itemIndex = index;
    }
    SyncFromModel();
}

// The text is replaced only when the model changed it, which keeps the cursor in place during
// normal typing. setText does not send textEdited, so this does not call itself.
void TfrmFormatParam::customEdited(QLineEdit* edit) {
    const QString kept = m_model.CustomValueTyped(editKind(this, edit), edit->text());
    if (kept != edit->text())
        edit->setText(kept);
}

void TfrmFormatParam::customLeft(QLineEdit* edit) {
    // An emptied edit stays empty instead of turning into a limit value. SaveParamFromeCtrl then
    // uses its fallbacks, such as 25 for the frame rate.
    if (edit->text().isEmpty())
        return;
    edit->setText(m_model.CustomValueLeft(editKind(this, edit), edit->text()));
    takeCustomTexts();
}

// Copies all four texts, hidden panels included; the model reads one only while its list stands on
// the custom entry.
void TfrmFormatParam::takeCustomTexts() {
    m_model.custom.width = edCustomWidth->text();
    m_model.custom.height = edCustomHeight->text();
    m_model.custom.frameRate = edCustomFrameRate->text();
    m_model.custom.videoRate = edCustomVideoRate->text();
}

// Stacks the panels the format needs and fits the height to them, in units before px scaling.
// Video and audio together end at 318 + 190 = 508, so the buttons stand at 560 - 50 = 510. With
// one panel the content ends at 318 at most, and the buttons stand at 400 - 50 = 350.
void TfrmFormatParam::layoutForFormat() {
    const bool gif = m_model.m_strCurrentExt == QLatin1String("gif");
    if (m_model.m_bIsAudio) {
        pnVideo->hide();
        pnAudio->show();
        pnAudio->move(0, px(90));
        resize(width(), px(400));
    } else if (gif) {
        pnVideo->show();
        pnAudio->hide();
        resize(width(), px(400));
    } else {
        pnVideo->show();
        pnAudio->show();
        pnAudio->move(0, px(318));
        resize(width(), px(560));
    }
    btnCancel->move(btnCancel->x(), height() - px(50));
    btnOK->move(btnOK->x(), height() - px(50));
}

void TfrmFormatParam::showEvent(QShowEvent* e) {
    // Remembered for btnCancelClick, because choosing a listed frame size clears the flag while
    // the window is open.
    m_bOldHasCustomFrame = m_bHasCustomFrame;
    m_model.custom.width.clear();
    m_model.custom.height.clear();
    LoadLang();
    // The size has to be final before CentreOnOwner runs below, or the window would be centred for
    // the format shown before.
    layoutForFormat();
    m_model.SetParamToCtrl(m_param);
    SyncFromModel();
    // Centred on the export dialog, which owns it, where that stands on the screen.
    wp::CentreOnOwner(this, parentWidget());
    QDialog::showEvent(e);
}

void TfrmFormatParam::btnOKClick() {
    // Moving the focus settles one edit at most, so the loop below repeats the range check for all
    // four.
    btnOK->setFocus(); // the custom edit being left brings its value into range first
    for (QLineEdit* e : {edCustomWidth, edCustomHeight, edCustomFrameRate, edCustomVideoRate})
        customLeft(e);
    // customLeft returns early for an empty edit, so without this call the model could save a
    // number the user has deleted.
    takeCustomTexts();
    m_model.SaveParamFromeCtrl();
    accept();
}

// The choices made so far changed the model and not the record, so loading the record again undoes
// them. The flag is no part of the record and is put back separately.
void TfrmFormatParam::btnCancelClick() {
    m_bHasCustomFrame = m_bOldHasCustomFrame;
    m_model.SetParamToCtrl(m_param);
    SyncFromModel();
    reject();
}
