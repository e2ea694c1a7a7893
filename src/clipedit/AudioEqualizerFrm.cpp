/*
 * Lets the user shape or pick an equalizer curve in a modal dialog and hands each change out to be
 * heard. Two curves are kept apart: m_eq.gains is what sounds now, while m_arrTempCustomData is
 * the custom curve being edited and reaches m_eq.custom only on OK. User input comes in through
 * bandMoved or cmbAudioTypeSelect, which update m_eq and call tryNow. tbDataToView goes the other
 * way, from m_eq to the sliders, with m_filling set so that this does not count as input.
 */
#include "clipedit/AudioEqualizerFrm.h"

#include "clipedit/EqPresets.h"
#include "clipedit/RowSkin.h"
#include "core/DpiScale.h"
#include "widgets/DialogKeys.h"
#include "widgets/ShadowFrm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

namespace ce {
namespace {

// The slider names: LF for 31 to 125 Hz, IF for 250 Hz to 2 kHz, HF for 4 to 16 kHz.
QString bandStem(int i) {
    const char* range = i < 3 ? "LF" : i < 7 ? "IF" : "HF";
    return QStringLiteral("%1_%2").arg(QLatin1String(range), QLatin1String(kEqBandLabels[size_t(i)]));
}

// Only grows: values already present stay, missing entries become 0. It has to run before a curve
// is indexed, since one from outside can be short or empty.
void ensure(QVector<float>& a) {
    if (a.size() < kEqArraySize)
        a.resize(kEqArraySize, 0.0f);
}

} // namespace

TAudioFrm::TAudioFrm(const TAudioEqState& eq, int panelIndex, const QString& presetFolder, QWidget* owner)
    : QDialog(owner), m_eq(eq), m_presetFolder(presetFolder), m_arrTempCustomData(kEqArraySize, 0.0f) {
    setObjectName(QStringLiteral("AudioFrm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setStyleSheet(
        QStringLiteral("QDialog{background:#24201A;border:1px solid #3A3A3A;} QLabel{color:#D0D3DA;} "
                       "QComboBox,QPushButton{color:#D0D3DA;background:#2B2B2B;border:1px solid "
                       "#3A3A3A;border-radius:3px;padding:3px 10px;}"));
    auto* root = new QVBoxLayout(this);
    // The title row: the title, and the close button at the right (it cancels, as "取消" does).
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(LangText("AudioEqualizer", "lblTitle", "Equalizer"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    titleRow->addWidget(title);
    titleRow->addStretch();
    btnAudioFrmClose = new QPushButton(LangText("frmMain", "btnFrmClose_Hint", "Close"), this);
    btnAudioFrmClose->setObjectName(QStringLiteral("btnAudioFrmClose"));
    btnAudioFrmClose->setFocusPolicy(Qt::NoFocus);
    btnAudioFrmClose->setCursor(Qt::PointingHandCursor);
    // The close pictures; without them the button keeps a plain cross and the text as its hint.
    if (!SkinRowButton(btnAudioFrmClose, QStringLiteral("btnCloseApp"),
                       QSize(ScaleByDpi(30), ScaleByDpi(30)))) {
        btnAudioFrmClose->setToolTip(btnAudioFrmClose->text());
        btnAudioFrmClose->setText(QStringLiteral("✕"));
    }
    titleRow->addWidget(btnAudioFrmClose, 0, Qt::AlignTop);
    root->addLayout(titleRow);
    cmbAudioType = new QComboBox(this);
    cmbAudioType->setObjectName(QStringLiteral("cmbAudioType"));
    DarkComboList(cmbAudioType);
    // The handlers below rely on this order: index 1 is the custom curve, every other index goes
    // through SelectEQdata.
    cmbAudioType->addItems(EqualizerEntries(LangText("AudioEqualizer", "AUDIO_EQUALIZER_DEFAULT", "Default"),
                                            LangText("AudioEqualizer", "AUDIO_EQUALIZER_CUSTOM", "Custom"),
                                            m_presetFolder));
    root->addWidget(cmbAudioType, 0, Qt::AlignLeft);
    auto* grid = new QGridLayout;
    auto* scale = new QVBoxLayout;
    scale->addWidget(new QLabel(QStringLiteral("18.00"), this));
    scale->addStretch();
    scale->addWidget(new QLabel(QStringLiteral("0"), this));
    scale->addStretch();
    scale->addWidget(new QLabel(QStringLiteral("-18.00"), this));
    grid->addLayout(scale, 1, 0);
    for (int i = 0; i < kEqBands; ++i) {
        auto* value = new QLabel(this);
        value->setObjectName(QStringLiteral("lblValueFrom") + QLatin1String(kEqBandLabels[size_t(i)]));
        value->setAlignment(Qt::AlignCenter);
        auto* slider = new QSlider(Qt::Vertical, this);
        slider->setObjectName(QStringLiteral("tb%1Value").arg(bandStem(i)));
        slider->setRange(-1800, 1800);
        slider->setMinimumHeight(ScaleByDpi(200));
        auto* freq = new QLabel(QLatin1String(kEqBandLabels[size_t(i)]), this);
        freq->setAlignment(Qt::AlignCenter);
        grid->addWidget(value, 0, i + 1, Qt::AlignHCenter);
        grid->addWidget(slider, 1, i + 1, Qt::AlignHCenter);
        grid->addWidget(freq, 2, i + 1, Qt::AlignHCenter);
        m_bands[size_t(i)] = slider;
        m_values[size_t(i)] = value;
        // The slider counts whole hundredths, so p = -350 reads "-3.50". The label follows changes
        // made in code too; bandMoved runs only when the sliders are not being filled.
        connect(slider, &QSlider::valueChanged, this, [this, value](int p) {
            value->setText(QString::asprintf("%.2f", p / 100.0));
            if (!m_filling)
                bandMoved();
        });
        // A new slider already stands at 0, so setting a gain of 0 later emits no valueChanged and
        // would leave the label empty.
        value->setText(QStringLiteral("0.00"));
    }
    root->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnYes = new QPushButton(LangText("frmMessageTip", "btnOK", "OK"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnCancel = new QPushButton(LangText("frmMessageTip", "btnCancel", "Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnYes);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    resize(ScaleByDpi(635), ScaleByDpi(494));
    connect(cmbAudioType, &QComboBox::activated, this, &TAudioFrm::cmbAudioTypeSelect);
    connect(btnYes, &QPushButton::clicked, this, &TAudioFrm::btnYesClick);
    connect(btnCancel, &QPushButton::clicked, this, &TAudioFrm::btnCancelClick);
    connect(btnAudioFrmClose, &QPushButton::clicked, this, &TAudioFrm::btnCancelClick);
    dlgkeys::SetDialogKeys(this, dlgkeys::Press(btnYes), dlgkeys::Press(btnCancel));
    // A frameless window: the soft shadow sets it off from the window below, and its background
    // moves it.
    new TfrmShadow(this);

    // The working curve starts as the clip's custom curve (a zero curve is made for a clip
    // without one); the panel's choice is shown.
    m_eq.nTypeCount = panelIndex;
    ensure(m_eq.custom);
    m_arrTempCustomData = m_eq.custom;
    ensure(m_eq.gains);
    tbDataToView(std::clamp(panelIndex, 0, cmbAudioType->count() - 1), true);
}

void TAudioFrm::tbDataToView(int nIndex, bool bIsOutside) {
    // Without the flag, the first slider changed below would run bandMoved, which switches the
    // list to custom and overwrites the working curve with half-filled sliders.
    m_filling = true;
    cmbAudioType->setCurrentIndex(nIndex);
    if (nIndex == 1)
        m_eq.gains = bIsOutside ? m_eq.custom : m_arrTempCustomData;
    ensure(m_eq.gains);
    // A gain of 3.456 becomes 346 and reads "3.46". setValue also keeps to the slider's range, so
    // 20 shows as 18.00, while m_eq.gains keeps the exact number.
    for (int i = 0; i < kEqBands; ++i)
        m_bands[size_t(i)]->setValue(int(std::lround(m_eq.gains[i] * 100)));
    m_filling = false;
}

void TAudioFrm::saveSliders() {
    ensure(m_arrTempCustomData);
    for (int i = 0; i < kEqBands; ++i)
        m_arrTempCustomData[i] = float(m_bands[size_t(i)]->value()) / 100.0f;
}

void TAudioFrm::tryNow() {
    if (onTry)
        onTry(m_eq);
}

// When a preset is showing, the working curve becomes that preset's sliders plus the move and
// replaces earlier custom edits. setCurrentIndex emits no activated signal, so cmbAudioTypeSelect
// does not run and put the old working curve back.
void TAudioFrm::bandMoved() {
    if (cmbAudioType->currentIndex() != 1)
        cmbAudioType->setCurrentIndex(1); // caption only: the curve is the sliders'
    saveSliders();
    m_eq.gains = m_arrTempCustomData;
    tryNow();
}

// The custom entry takes its gains from the working curve, so edits made in this dialog survive a
// look at the presets; the other entries leave that curve untouched.
void TAudioFrm::cmbAudioTypeSelect(int index) {
    if (index == 1) {
        m_eq.gains = m_arrTempCustomData;
        ensure(m_eq.gains);
    } else {
        m_eq = SelectEQdata(m_eq, index, cmbAudioType->itemText(index), m_presetFolder);
    }
    tryNow();
    tbDataToView(index, false);
}

void TAudioFrm::btnYesClick() {
    const int index = cmbAudioType->currentIndex();
    m_eq.nTypeCount = index;
    if (index == 1)
        saveSliders();
    // The edited curve is kept even when another entry is chosen. It goes out through tryNow
    // before onOk, because the clip panel's onOk handler starts again from the equalizer the clip
    // holds by then.
    m_eq.custom = m_arrTempCustomData;
    tryNow();
    m_closed = true;
    if (onOk)
        onOk(index);
    accept();
}

void TAudioFrm::btnCancelClick() {
    m_closed = true;
    if (onCancel)
        onCancel();
    QDialog::reject();
}

void TAudioFrm::mousePressEvent(QMouseEvent* e) {
    // windowHandle() is null until the native window exists. Buttons and sliders take their own
    // presses, so a drag starts from the background or a label.
    if (e->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QDialog::mousePressEvent(e);
}

// Sends the first rejection through btnCancelClick so that onCancel runs. Once m_closed is set, a
// further one just ends the dialog, so an OK is not undone and a Cancel does not run twice.
void TAudioFrm::reject() {
    if (!m_closed)
        btnCancelClick();
    else
        QDialog::reject();
}

} // namespace ce
