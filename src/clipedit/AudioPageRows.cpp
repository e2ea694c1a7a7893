/*
 * Connects the controls for voice effect, equalizer and noise suppression to the clip being
 * edited. The session's values sit in between: a handler writes its value there first, then push
 * or pushEqChoice passes the state on to the item. load and showValues run the other way and set
 * m_filling, which holds the pushes back while the controls are filled. The lists stay empty until
 * load and the captions until layoutRows, so both have to run before the rows can be used.
 */
#include "clipedit/AudioPageRows.h"

#include "clipedit/AudioEqualizerFrm.h"
#include "clipedit/ClipEditSession.h"
#include "clipedit/ClipVideoActions.h"
#include "clipedit/RowSkin.h"
#include "core/DpiScale.h"
#include "timeline/ImageVideo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace ce {
namespace {

// The position in this table is the list index and so the value kept in audioEffect:
// AUDIO_EFFECT_REVERB, the sixth key, is 5. Reordering the keys would change what stored values
// mean.
constexpr const char* kEffectKeys[] = {
    "AUDIO_EFFECT_NORMAL",  "AUDIO_EFFECT_BOY",     "AUDIO_EFFECT_GIRL",  "AUDIO_EFFECT_MONSTER",
    "AUDIO_EFFECT_CARTOON", "AUDIO_EFFECT_REVERB",  "AUDIO_EFFECT_ECHO",  "AUDIO_EFFECT_ECHO2",
    "AUDIO_EFFECT_ECHO3",   "AUDIO_EFFECT_ECHO4",   "AUDIO_EFFECT_ROOM",  "AUDIO_EFFECT_DANCE",
    "AUDIO_EFFECT_KTV",     "AUDIO_EFFECT_FACTORY", "AUDIO_EFFECT_ARENA", "AUDIO_EFFECT_ELECTRI"};
constexpr const char* kLevelKeys[] = {"lblNsLevel_Low", "lblNsLevel_Normal", "lblNsLevel_Medium",
                                      "lblNsLevel_High"};
constexpr const char* kStyle = "QComboBox,QPushButton{color:#D0D3DA;background:#2B2B2B;border:1px solid "
                               "#3A3A3A;border-radius:3px;padding:2px 8px;} QCheckBox{color:#D0D3DA;}";

} // namespace

AudioPageRows::AudioPageRows(ClipEditSession& session, std::function<QString(const char*)> text,
                             QWidget* page)
    : QWidget(page), m_session(session), m_text(std::move(text)) {
    setObjectName(QStringLiteral("pnAudioPageRows"));
    setStyleSheet(QString::fromLatin1(kStyle));
    // layoutRows finds these labels by their position in m_tips (0 effect, 1 equalizer, 2 noise),
    // so the order of the three calls matters.
    tip("lblAudioEffectTip");
    tip("lblAudioEqTip");
    tip("lblNsLevelTip");
    cmbAudioEffect = new QComboBox(this);
    cmbAudioEffect->setObjectName(QStringLiteral("cmbAudioEffect"));
    cmbAudioType = new QComboBox(this);
    cmbAudioType->setObjectName(QStringLiteral("cmbAudioType"));
    DarkComboList(cmbAudioEffect);
    DarkComboList(cmbAudioType);
    btnCustom = new QPushButton(this);
    btnCustom->setObjectName(QStringLiteral("btnCustom"));
    btnAudioTypeReset = new QPushButton(QStringLiteral("↺"), this);
    btnAudioTypeReset->setObjectName(QStringLiteral("btnAudioTypeReset"));
    rdUseNsLevel = new QCheckBox(this);
    rdUseNsLevel->setObjectName(QStringLiteral("rdUseNsLevel"));
    tbNsLevel = new QSlider(Qt::Horizontal, this);
    tbNsLevel->setObjectName(QStringLiteral("tbNsLevel"));
    // A new slider stands at 0, so this moves it to 1 and emits valueChanged. It has to come
    // before the connect below, or building the rows would write level 1 into the session and push
    // it.
    tbNsLevel->setRange(1, 4);
    tbNsLevel->setPageStep(1);
    for (const char* key : kLevelKeys) {
        auto* l = new QLabel(this);
        l->setProperty("langKey", QString::fromLatin1(key));
        m_levelLabels << l;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{cmbAudioEffect, cmbAudioType, btnCustom,
                                                      btnAudioTypeReset, rdUseNsLevel, tbNsLevel})
        w->setFocusPolicy(Qt::NoFocus);
    // activated reports the user's choices only, so setCurrentIndex does not push. The noise
    // slider's valueChanged also reports changes made in code, which is why push checks m_filling.
    connect(cmbAudioEffect, &QComboBox::activated, this, &AudioPageRows::cmbAudioEffectSelect);
    connect(cmbAudioType, &QComboBox::activated, this, &AudioPageRows::cmbAudioTypeSelect);
    connect(btnAudioTypeReset, &QPushButton::clicked, this, &AudioPageRows::btnAudioTypeResetClick);
    connect(btnCustom, &QPushButton::clicked, this, &AudioPageRows::btnCustomClick);
    connect(rdUseNsLevel, &QCheckBox::clicked, this, &AudioPageRows::rdUseNsLevelClick);
    connect(tbNsLevel, &QSlider::valueChanged, this, &AudioPageRows::tbNsLevelChange);
    runEqualizerDialog = [this] {
        TImageVideo* item = m_session.item();
        if (!item)
            return;
        TAudioFrm frm(item->AudioEq(), cmbAudioType->currentIndex(), presetFolder, window());
        frm.onTry = [this](const TAudioEqState& eq) { pushEq(eq); };
        frm.onOk = [this](int index) {
            // The dialog's index fits this list because both are built by EqualizerEntries from
            // presetFolder. Setting it emits no activated signal, so the handler is called
            // directly.
            cmbAudioType->setCurrentIndex(index);
            cmbAudioTypeSelect(index);
        };
        // The dialog has a list of its own, so tries made there leave this one on the choice from
        // before it opened.
        frm.onCancel = [this] { pushEqChoice(cmbAudioType->currentIndex()); };
        frm.exec();
    };
}

QLabel* AudioPageRows::tip(const char* key) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(key));
    l->setProperty("langKey", QString::fromLatin1(key));
    l->setStyleSheet(QStringLiteral("color:#C5C9D2;background:transparent;border:none;"));
    m_tips << l;
    return l;
}

// Restores the flag instead of clearing it, so that under load the filling state lasts on into
// showValues.
void AudioPageRows::fillLists() {
    const bool was = m_filling;
    m_filling = true;
    cmbAudioEffect->clear();
    for (const char* key : kEffectKeys)
        cmbAudioEffect->addItem(LangText("AudioEffect", key, key));
    cmbAudioType->clear();
    cmbAudioType->addItems(EqualizerEntries(LangText("AudioEqualizer", "AUDIO_EQUALIZER_DEFAULT", "Default"),
                                            LangText("AudioEqualizer", "AUDIO_EQUALIZER_CUSTOM", "Custom"),
                                            presetFolder));
    m_filling = was;
}

void AudioPageRows::load() {
    TImageVideo* item = m_session.item();
    if (!item)
        return;
    // Set only after the item check: showValues clears the flag at its end, but without an item it
    // returns early and would leave it set.
    m_filling = true;
    fillLists();
    showValues(false);
}

void AudioPageRows::showValues(bool apply) {
    TImageVideo* item = m_session.item();
    if (!item)
        return;
    m_filling = true;
    const ClipPanelValues& v = m_session.values();
    cmbAudioEffect->setCurrentIndex(std::clamp(v.audioEffect, 0, cmbAudioEffect->count() - 1));
    int eq = std::clamp(v.audioEQType, 0, cmbAudioType->count() - 1);
    // A preset is found again by the name kept with its index (the folder may have changed).
    if (v.audioEQType >= 2 && !item->m_NowTypeName.isEmpty()) {
        // findText gives -1 when the name is gone, and a hit at 0 or 1 is not a preset; the
        // clamped index then stays. With four entries a stored 5 becomes 3, but a name found at 2
        // gives 2.
        const int byName = cmbAudioType->findText(item->m_NowTypeName);
        if (byName >= 2)
            eq = byName;
    }
    cmbAudioType->setCurrentIndex(eq);
    rdUseNsLevel->setChecked(v.useNsLevel);
    tbNsLevel->setValue(std::clamp(v[Member::NsLevel], 1, 4));
    tbNsLevel->setEnabled(v.useNsLevel);
    CheckResetBtnState();
    // Cleared before the push, because pushEq does nothing while m_filling is set.
    m_filling = false;
    if (apply)
        pushEqChoice(cmbAudioType->currentIndex());
}

int AudioPageRows::layoutRows(int top) {
    for (QLabel* l : m_tips) {
        l->setText(m_text(l->property("langKey").toString().toLatin1().constData()));
        l->adjustSize();
    }
    for (QLabel* l : m_levelLabels) {
        l->setText(m_text(l->property("langKey").toString().toLatin1().constData()));
        l->adjustSize();
    }
    btnCustom->setText(m_text("btnCustom"));
    btnCustom->adjustSize();
    rdUseNsLevel->setText(m_text("lblUseNsLevel"));
    SkinRowCheckBox(rdUseNsLevel);
    rdUseNsLevel->adjustSize();
    // The equalizer's picture buttons: the custom curve and the reset.
    // The custom curve's button says what it opens: its picture and its caption.
    SkinRowButton(btnCustom, QStringLiteral("btnCustom"), QSize(ScaleByDpi(16), ScaleByDpi(16)), true);
    SkinRowButton(btnAudioTypeReset, QStringLiteral("btnReset"), QSize(ScaleByDpi(16), ScaleByDpi(16)));
    const int left = ScaleByDpi(30), controls = ScaleByDpi(125), comboW = ScaleByDpi(150);
    cmbAudioEffect->resize(comboW, ScaleByDpi(26));
    cmbAudioType->resize(comboW, ScaleByDpi(26));
    // Each label s(38) below the previous label's bottom; the controls centred on their label.
    // The page above ends s(10) below its last label: the next label keeps the s(38) rhythm.
    int y = ScaleByDpi(28);
    // y is captured by reference, so each call uses the row set just before it. With y = 28, a
    // label 16 high and a control 26 high, the control goes to 28 + (16 - 26) / 2 = 23.
    auto place = [&](QLabel* label, QWidget* first) {
        label->move(left, y);
        first->move(controls, y + (label->height() - first->height()) / 2);
    };
    place(m_tips[0], cmbAudioEffect);
    // QRect::bottom() is the last pixel row inside, hence the + 1: a label at 28 with height 16
    // has bottom 43, so at unscaled sizes the next row starts at 44 + 38 = 82.
    y = m_tips[0]->geometry().bottom() + 1 + ScaleByDpi(38);
    place(m_tips[1], cmbAudioType);
    btnCustom->move(cmbAudioType->geometry().right() + 1 + ScaleByDpi(16), cmbAudioType->y() + ScaleByDpi(2));
    btnAudioTypeReset->resize(ScaleByDpi(24), ScaleByDpi(24));
    btnAudioTypeReset->move(btnCustom->geometry().right() + 1 + ScaleByDpi(20),
                            cmbAudioType->y() + (cmbAudioType->height() - btnAudioTypeReset->height()) / 2);
    y = m_tips[1]->geometry().bottom() + 1 + ScaleByDpi(38);
    place(m_tips[2], rdUseNsLevel);
    tbNsLevel->resize(ScaleByDpi(150), ScaleByDpi(20));
    tbNsLevel->move(controls, rdUseNsLevel->geometry().bottom() + 1 + ScaleByDpi(7));
    // Four captions need three equal steps across the slider's width, each caption centred on its
    // point. Unscaled, the centres are 125 + 6 = 131, then 181, 231 and 281.
    for (int i = 0; i < m_levelLabels.size(); ++i)
        m_levelLabels[i]->move(controls + i * ScaleByDpi(150) / 3 - m_levelLabels[i]->width() / 2 +
                                   ScaleByDpi(6),
                               tbNsLevel->geometry().bottom() + 1);
    const int bottom = m_levelLabels[0]->geometry().bottom() + 1 + ScaleByDpi(10);
    // The children are placed in this widget's own coordinates, so bottom is its height; adding
    // top turns it into a page coordinate.
    setGeometry(0, top, parentWidget() ? parentWidget()->width() : width(), bottom);
    return top + bottom;
}

void AudioPageRows::push() {
    if (!m_filling)
        PushPanelToItem(m_session);
}

void AudioPageRows::pushEq(const TAudioEqState& eq) {
    if (!m_filling && m_session.item())
        m_session.liveEdit({}, nullptr, &eq);
}

// Starts from the equalizer the clip holds now, so a custom curve just handed over by the dialog
// is the one used.
void AudioPageRows::pushEqChoice(int index) {
    if (TImageVideo* item = m_session.item())
        pushEq(SelectEQdata(item->AudioEq(), index, cmbAudioType->itemText(index), presetFolder));
}

void AudioPageRows::cmbAudioEffectSelect(int index) {
    m_session.values().audioEffect = index;
    push();
}

void AudioPageRows::CheckResetBtnState() {
    btnAudioTypeReset->setVisible(cmbAudioType->currentIndex() != 0);
}

void AudioPageRows::cmbAudioTypeSelect(int index) {
    m_session.values().audioEQType = index;
    CheckResetBtnState();
    if (m_filling || !m_session.item())
        return;
    pushEqChoice(index); // the panel's values go with it (the list's entry in the record)
}

void AudioPageRows::btnAudioTypeResetClick() {
    // Emits no activated signal, so the handler has to be called directly for the clip to follow.
    cmbAudioType->setCurrentIndex(0);
    cmbAudioTypeSelect(0);
}

void AudioPageRows::rdUseNsLevelClick() {
    m_session.values().useNsLevel = rdUseNsLevel->isChecked();
    tbNsLevel->setEnabled(rdUseNsLevel->isChecked());
    for (QLabel* l : m_levelLabels)
        l->setStyleSheet(rdUseNsLevel->isChecked() ? QStringLiteral("color:white;")
                                                   : QStringLiteral("color:gray;"));
    // The slider has not moved and sends no signal; calling its handler pushes the new switch
    // state together with the current level.
    tbNsLevelChange(tbNsLevel->value());
}

void AudioPageRows::tbNsLevelChange(int level) {
    m_session.values()[Member::NsLevel] = level;
    push(); // the record's switch decides: off sends level 0 whatever the slider shows
}

void AudioPageRows::btnCustomClick() {
    // Calling an empty std::function throws, so with runEqualizerDialog cleared the button does
    // nothing.
    if (m_session.item() && runEqualizerDialog)
        runEqualizerDialog();
}

} // namespace ce
