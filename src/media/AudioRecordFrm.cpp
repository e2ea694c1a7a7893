/*
 * Shows the audio recording window: start and stop buttons, a running time, a level bar, the
 * device choice and a mute tick. The constructor builds the controls, then fills the device list,
 * pictures and texts, which depend on the sizes set before. Recording itself is handed to the
 * optional callbacks onStartRecord, onStopRecord and onCloseRecord; the window just switches its
 * own look. The device choice lives in a combo box behind a panel whose label repeats the chosen
 * name. While recording, the device and mute controls are locked.
 */
#include "media/AudioRecordFrm.h"

#include "audiorec/AudioRec.h"
#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "media/AudioRecorder.h"
#include "widgets/FormSupport.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"
#include "widgets/ShadowFrm.h"
#include "widgets/TextMeasure.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>

#include <cmath>

QPointer<TfrmAudioRecord> frmAudioRecord;

namespace {

const QColor kText(218, 218, 218);
// Text colour of the device and mute labels while a recording locks them; kText is the normal one.
const QColor kLocked(68, 68, 68);

// Position and font size are design values, scaled here. The size is not set, so callers use
// adjustSize after giving the text, or resize for a fixed field.
QLabel* makeLabel(QWidget* parent, const char* name, int x, int y, int px, const QColor& colour) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(YaHeiFont(ScaleByDpi(px)));
    l->move(ScaleByDpi(x), ScaleByDpi(y));
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(colour.name()));
    return l;
}

// Setting a style sheet replaces the former one whole, so the transparent background has to be
// repeated with the colour.
void setColour(QLabel* l, const QColor& c) {
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(c.name()));
}

// The geometry is final from here on, which matters because loadButton and setMutePicture scale
// pictures to the button's size.
TRdImageButton* makeButton(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* b = new TRdImageButton(parent);
    b->setObjectName(QLatin1String(name));
    b->SetStretch(true);
    b->setGeometry(ScaleByDpi(x), ScaleByDpi(y), ScaleByDpi(w), ScaleByDpi(h));
    return b;
}

// A skin picture at a control's size ("@2x" above a display factor of 1).
QPixmap skin(const QString& name, QSize size) {
    QString file = g_strImagesDir + name;
    if (g_fDPI > 1.0) {
        const QString twin = QString(file).replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
        if (QFileInfo::exists(twin))
            file = twin;
    }
    QPixmap p;
    LoadScaledPicture(p, size.width(), size.height(), file);
    return p;
}

// Builds the file names from a common base and a suffix per state. The disabled picture is
// optional: of the three buttons loaded this way, the device button can be disabled, while start
// and stop are hidden instead.
void loadButton(TRdImageButton* b, const QString& base, bool disabled) {
    b->SetPicNormal(skin(base + QStringLiteral("_Normal.png"), b->size()));
    b->SetPicMouseOn(skin(base + QStringLiteral("_On.png"), b->size()));
    b->SetPicMouseDown(skin(base + QStringLiteral("_Down.png"), b->size()));
    if (disabled)
        b->SetPicDisabled(skin(base + QStringLiteral("_Disable.png"), b->size()));
}

// The level bar's two pictures: a dark scale, and the lit scale from green to red.
QPixmap levelPicture(QSize size, bool lit) {
    QPixmap p(size);
    p.fill(Qt::transparent);
    QPainter g(&p);
    // At a display factor of 1, a width of 534 gives 534 / 6 = 89 bars, each 3.6 wide with a gap
    // of 2.4. At least one bar is kept, so the step never divides by zero.
    const int bars = std::max(1, size.width() / ScaleByDpi(6));
    const double step = double(size.width()) / bars;
    // The gradient runs across the whole picture and not each bar, so the left part is green and
    // red appears only towards the right end.
    QLinearGradient grad(0, 0, size.width(), 0);
    grad.setColorAt(0, QColor(0x2E, 0xC7, 0x6B));
    grad.setColorAt(0.7, QColor(0xF2, 0xC9, 0x4C));
    grad.setColorAt(1, QColor(0xEB, 0x4D, 0x3D));
    for (int i = 0; i < bars; ++i) {
        const QRectF r(i * step, size.height() * 0.15, step * 0.6, size.height() * 0.7);
        if (lit)
            g.fillRect(r, grad);
        else
            g.fillRect(r, QColor(0x3A, 0x3A, 0x3A));
    }
    return p;
}

} // namespace

TfrmAudioRecord::TfrmAudioRecord(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmAudioRecord"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(ScaleByDpi(594), ScaleByDpi(424));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    // FormCreate.
    pnRecordEditView = new QWidget(this);
    pnRecordEditView->setObjectName(QStringLiteral("pnRecordEditView"));
    pnRecordEditView->setGeometry(rect());
    imgEditBk = new QLabel(pnRecordEditView);
    imgEditBk->setObjectName(QStringLiteral("imgEditBk"));
    imgEditBk->setGeometry(rect());
    imgEditBk->setScaledContents(true);
    imgEditBk->installEventFilter(this);
    btnClose_RecordAudio = makeButton(pnRecordEditView, "btnClose_RecordAudio", 558, 9, 16, 16);
    lblRecordTitle = makeLabel(pnRecordEditView, "lblRecordTitle", 20, 8, 13, Qt::white);
    pnRecordEdit = new QWidget(pnRecordEditView);
    pnRecordEdit->setObjectName(QStringLiteral("pnRecordEdit"));
    // The panel starts 33 below the window's top, and its children are placed relative to it: a
    // button at 30 stands at 63 in the window.
    pnRecordEdit->setGeometry(0, ScaleByDpi(33), width(), height() - ScaleByDpi(33));
    pnRecordEdit->setAttribute(Qt::WA_TranslucentBackground);
    btnStopRecordAudio = makeButton(pnRecordEdit, "btnStopRecordAudio", 30, 30, 62, 62);
    btnStartRecordAudio = makeButton(pnRecordEdit, "btnStartRecordAudio", 30, 30, 62, 62);
    // Start and stop share one rectangle; exactly one of them is meant to show, and the window
    // opens with start.
    btnStopRecordAudio->hide();
    btnStartRecordAudio->raise();
    lblRecordTime = makeLabel(pnRecordEdit, "lblRecordTime", 113, 30, 24, kText);
    lblRecordTime->setText(QStringLiteral("00:00:00.0"));
    lblRecordTime->adjustSize();
    lblRecordStatusTip = makeLabel(pnRecordEdit, "lblRecordStatusTip", 113, 70, 14, kText);
    imgWaveBk = new QLabel(pnRecordEdit);
    imgWaveBk->setObjectName(QStringLiteral("imgWaveBk"));
    imgWaveBk->setGeometry(ScaleByDpi(30), ScaleByDpi(118), ScaleByDpi(534), ScaleByDpi(33));
    imgWaveTop = new QLabel(pnRecordEdit);
    imgWaveTop->setObjectName(QStringLiteral("imgWaveTop"));
    imgWaveTop->setGeometry(imgWaveBk->geometry());
    // The lit picture lies exactly over the dark one. With left alignment, the label's width
    // decides how much of it is uncovered; at 0 nothing is lit.
    imgWaveTop->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    imgWaveTop->resize(0, imgWaveBk->height());
    lblAudioDevicesTip = makeLabel(pnRecordEdit, "lblAudioDevicesTip", 30, 188, 13, kText);
    cmbRecordAudioDevices = new QComboBox(pnRecordEdit);
    cmbRecordAudioDevices->setObjectName(QStringLiteral("cmbRecordAudioDevices"));
    cmbRecordAudioDevices->resize(ScaleByDpi(308), ScaleByDpi(25));
    cmbRecordAudioDevices->setStyleSheet(QStringLiteral(
        "QComboBox{background:black;color:#DADADA;border:none;}"
        "QComboBox QAbstractItemView{background:black;color:#DADADA;selection-background-color:#2B2B2B;}"));
    cmbRecordAudioDevices->setFont(YaHeiFont(ScaleByDpi(12)));
    cmbRecordAudioDevices->installEventFilter(this); // the list cannot be typed into
    pnRecordAudioDevices = new QWidget(pnRecordEdit);
    pnRecordAudioDevices->setObjectName(QStringLiteral("pnRecordAudioDevices"));
    pnRecordAudioDevices->resize(ScaleByDpi(308), ScaleByDpi(32));
    pnRecordAudioDevices->setAutoFillBackground(true);
    QPalette dark = pnRecordAudioDevices->palette();
    dark.setColor(QPalette::Window, QColor(43, 43, 43));
    pnRecordAudioDevices->setPalette(dark);
    lblRecordAudioDevices = makeLabel(pnRecordAudioDevices, "lblRecordAudioDevices", 10, 6, 12, kText);
    // A fixed width, so a long device name is cut at 237 instead of running under the button at
    // 282.
    lblRecordAudioDevices->resize(ScaleByDpi(227), ScaleByDpi(18));
    lblRecordAudioDevices->installEventFilter(this);
    btnRecordAudioDevices = makeButton(pnRecordAudioDevices, "btnRecordAudioDevices", 282, 8, 16, 16);
    btnMuteWhenRecord = makeButton(pnRecordEdit, "btnMuteWhenRecord", 30, 251, 16, 16);
    lblMuteWhenRecord = makeLabel(pnRecordEdit, "lblMuteWhenRecord", 62, 250, 13, kText);
    lblMuteWhenRecordTip = makeLabel(pnRecordEdit, "lblMuteWhenRecordTip", 62, 282, 12, kText);
    lblMuteWhenRecord->installEventFilter(this);

    connect(btnStartRecordAudio, &TRdImageButton::OnClick, this, &TfrmAudioRecord::btnStartRecordAudioClick);
    connect(btnStopRecordAudio, &TRdImageButton::OnClick, this, &TfrmAudioRecord::btnStopRecordAudioClick);
    connect(btnClose_RecordAudio, &TRdImageButton::OnClick, this,
            &TfrmAudioRecord::btnClose_RecordAudioClick);
    connect(btnMuteWhenRecord, &TRdImageButton::OnClick, this, &TfrmAudioRecord::btnMuteWhenRecordClick);
    connect(btnRecordAudioDevices, &TRdImageButton::OnClick, this,
            &TfrmAudioRecord::btnRecordAudioDevicesClick);
    // This signal also follows changes made by code, while activated below comes only from a
    // user's choice. That is why InitRecordAudioDevices calls cmbRecordAudioDevicesSelect itself.
    connect(cmbRecordAudioDevices, &QComboBox::currentTextChanged, this,
            &TfrmAudioRecord::cmbRecordAudioDevicesChange);
    connect(cmbRecordAudioDevices, qOverload<int>(&QComboBox::activated), this,
            &TfrmAudioRecord::cmbRecordAudioDevicesSelect);

    SetRoundWindowRegion(this, 2);
    // Placed once here because LoadLang, which places it again, returns early when the language
    // file does not exist.
    placeDeviceList();
    InitRecordAudioDevices();
    LoadImage();
    LoadLang(g_strLangFile);
    // Needed after LoadLang, which repeats a status only when a key is already stored, and none is
    // at this point.
    SetStatus(QStringLiteral("strNoRecording"));
}

TfrmAudioRecord::~TfrmAudioRecord() {
    // FormDestroy (a window closed earlier and freed late leaves a newer one's flag alone).
    if (!frmAudioRecord || frmAudioRecord == this)
        g_bRecordAudioIsShow = false;
}

void TfrmAudioRecord::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    resize(ScaleByDpi(594), ScaleByDpi(424));
    // The shadow is created on the first show; later shows find it and leave it alone.
    if (!m_shadow) {
        m_shadow = new TfrmShadow(this);
        m_shadow->FollowOwner();
        m_shadow->show();
    }
}

// Gives plain labels a click: the device name and the mute caption act like the buttons beside
// them. Returning true ends the event's handling there.
bool TfrmAudioRecord::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        if (watched == imgEditBk) {
            // Pressing the background drags the window.
            if (QWindow* w = windowHandle())
                w->startSystemMove();
            return true;
        }
        if (watched == lblRecordAudioDevices) {
            btnRecordAudioDevicesClick();
            return true;
        }
        if (watched == lblMuteWhenRecord) {
            btnMuteWhenRecordClick();
            return true;
        }
    }
    // Opening the list gives the combo box the focus, so without this a key press could change the
    // device.
    if (watched == cmbRecordAudioDevices && e->type() == QEvent::KeyPress)
        return true; // cmbRecordAudioDevicesKeyPress swallows every key
    return QWidget::eventFilter(watched, e);
}

// Refills the device list and keeps the chosen device if it is still present. On first use nothing
// is remembered, so the system's default is tried.
void TfrmAudioRecord::InitRecordAudioDevices() {
    const QString remembered = cmbRecordAudioDevices->currentText();
    // Keeps clear() and the first addItem() from changing the label while the list is incomplete.
    // With no device the label is therefore cleared by hand.
    QSignalBlocker block(cmbRecordAudioDevices);
    cmbRecordAudioDevices->clear();
    const int n = wrcGetMicphoneCount();
    if (n < 1) {
        lblRecordAudioDevices->clear();
        return;
    }
    for (int i = 0; i < n; ++i) {
        char16_t name[kMicNameChars] = {}, second[kMicNameChars] = {};
        // The device number is stored with the entry because a device whose name call returns 0 is
        // left out. If device 1 of 0, 1 and 2 is skipped, row 1 holds device 2.
        if (wrcGetMicphoneDeviceName(i, name, second) != 0)
            cmbRecordAudioDevices->addItem(QString::fromUtf16(name), i);
    }
    // Looked up by name, since a device's number may differ after one was added or removed.
    int index = remembered.isEmpty() ? -1 : cmbRecordAudioDevices->findText(remembered);
    if (index < 0)
        index = wrcGetMicphoneSysDefaultLineIndex();
    if (cmbRecordAudioDevices->count() > 0) {
        // Anything outside the list, including a negative default, falls back to the first entry.
        if (index < 0 || index >= cmbRecordAudioDevices->count())
            index = 0;
        cmbRecordAudioDevices->setCurrentIndex(index);
        // setCurrentIndex ran with signals blocked, so the label and the recorder's device are
        // brought up to date by the direct call that follows.
        block.unblock();
        cmbRecordAudioDevicesSelect();
    }
}

void TfrmAudioRecord::cmbRecordAudioDevicesChange() {
    // The panel covers the combo box's own text, so this label is what the user reads.
    lblRecordAudioDevices->setText(cmbRecordAudioDevices->currentText());
}

// Makes the chosen entry the recorder's device. With no entry selected, only the label is
// refreshed.
void TfrmAudioRecord::cmbRecordAudioDevicesSelect() {
    cmbRecordAudioDevicesChange();
    const int entry = cmbRecordAudioDevices->currentIndex();
    if (entry < 0)
        return;
    const int count = wrcGetMicphoneCount();
    const int current = wrcGetMicphoneLineIndex();
    const int device = cmbRecordAudioDevices->itemData(entry).toInt();
    // The count is read anew because the list may be older than the devices: with one device left,
    // entry number 1 fails 1 <= 0 and is not set. A device already in use is not set again.
    if (device <= count - 1 && device != current)
        wrcSetMicphoneLineIndex(device);
}

void TfrmAudioRecord::btnRecordAudioDevicesClick() {
    // The check is needed because a click on the label also comes here, and the label still reacts
    // while the button is disabled. btnMuteWhenRecordClick does the same for its caption.
    if (!btnRecordAudioDevices->Enabled())
        return;
    if (cmbRecordAudioDevices->view()->isVisible())
        cmbRecordAudioDevices->hidePopup();
    else
        cmbRecordAudioDevices->showPopup();
    cmbRecordAudioDevices->update();
    cmbRecordAudioDevices->setFocus();
}

// Normal and disabled get the same picture, so the tick looks the same after SetEnabled(false);
// the caller picks the greyed file when it wants one.
void TfrmAudioRecord::setMutePicture(const QString& name) {
    btnMuteWhenRecord->SetPicNormal(skin(name, btnMuteWhenRecord->size()));
    btnMuteWhenRecord->SetPicMouseOn(QPixmap());
    btnMuteWhenRecord->SetPicMouseDown(QPixmap());
    btnMuteWhenRecord->SetPicDisabled(skin(name, btnMuteWhenRecord->size()));
}

void TfrmAudioRecord::btnMuteWhenRecordClick() {
    if (!btnMuteWhenRecord->Enabled())
        return;
    // The tag holds the tick as 0 or 1. The pictures are derived from it, here and when the
    // controls are locked or released.
    m_nMuteTag = m_nMuteTag ? 0 : 1;
    setMutePicture(m_nMuteTag ? QStringLiteral("chk_Check.png") : QStringLiteral("chk_NoCheck.png"));
}

// Locks the device choice and the mute tick for a recording, or releases them. The tag is left
// unchanged, so a ticked box goes from chk_Check to chk_Check_Disable and back.
void TfrmAudioRecord::SetRecordAudioCtrlStatus(bool bRecord) {
    if (bRecord) {
        setMutePicture(m_nMuteTag ? QStringLiteral("chk_Check_Disable.png")
                                  : QStringLiteral("chk_NoCheck.png"));
        btnMuteWhenRecord->SetEnabled(false);
        btnRecordAudioDevices->SetEnabled(false);
        for (QLabel* l : {lblRecordAudioDevices, lblMuteWhenRecord, lblAudioDevicesTip, lblMuteWhenRecordTip})
            setColour(l, kLocked);
    } else {
        btnRecordAudioDevices->SetEnabled(true);
        btnMuteWhenRecord->SetEnabled(true);
        for (QLabel* l : {lblRecordAudioDevices, lblMuteWhenRecord, lblAudioDevicesTip, lblMuteWhenRecordTip})
            setColour(l, kText);
        setMutePicture(m_nMuteTag ? QStringLiteral("chk_Check.png") : QStringLiteral("chk_NoCheck.png"));
    }
}

// Reads the controls' sizes, so it must run after they are laid out.
void TfrmAudioRecord::LoadImage() {
    loadButton(btnRecordAudioDevices, QStringLiteral("btnCombobox"), true);
    loadButton(btnStopRecordAudio, QStringLiteral("btnStopRecordAudio"), false);
    loadButton(btnStartRecordAudio, QStringLiteral("btnStartRecordAudio"), false);
    btnClose_RecordAudio->SetPicNormal(
        skin(QStringLiteral("btnCloseEdit_Normal.png"), btnClose_RecordAudio->size()));
    setMutePicture(m_nMuteTag ? QStringLiteral("chk_Check.png") : QStringLiteral("chk_NoCheck.png"));
    imgWaveBk->setPixmap(levelPicture(imgWaveBk->size(), false));
    // Drawn at the dark bar's size, because the lit label's own width is 0 at the start and would
    // give an empty picture.
    imgWaveTop->setPixmap(levelPicture(imgWaveBk->size(), true));
}

// Can be run again for another language file. If the file does not exist, the present texts stay.
void TfrmAudioRecord::LoadLang(const QString& strSourceFile) {
    if (!QFileInfo::exists(strSourceFile))
        return;
    const QString section = QStringLiteral("frmMain");
    lblRecordTitle->setText(FormText(section, QStringLiteral("lblRecordTitle")));
    lblRecordTitle->adjustSize();
    // The device caption is shown whole: the device list follows it when a translation is
    // longer than the design's 70 px, instead of the caption being cut.
    lblAudioDevicesTip->setText(FormText(section, QStringLiteral("lblAudioDevicesTip")));
    lblAudioDevicesTip->setToolTip(QString());
    lblAudioDevicesTip->adjustSize();
    // Must follow adjustSize, because the list's position depends on the caption's new width.
    placeDeviceList();
    lblMuteWhenRecord->setText(FormText(section, QStringLiteral("lblMuteWhenRecord")));
    lblMuteWhenRecord->adjustSize();
    lblMuteWhenRecordTip->setText(FormText(section, QStringLiteral("lblMuteWhenRecordTip")));
    lblMuteWhenRecordTip->adjustSize();
    btnStartRecordAudio->setToolTip(FormText(section, QStringLiteral("btnStartRecordAudio_Hint")) +
                                    QStringLiteral("(F5)"));
    btnStopRecordAudio->setToolTip(FormText(section, QStringLiteral("btnStopRecordAudio")));
    // The status is remembered as a key and not as text, so it can be shown again in the new
    // language.
    if (!m_strStatusKey.isEmpty())
        SetStatus(m_strStatusKey);
}

// At a display factor of 1 the caption starts at 30. If it is 60 wide, it ends at 90 and 96 is
// less than 106, so the panel stays at 106; if it is 90 wide, the panel moves to 126.
void TfrmAudioRecord::placeDeviceList() {
    // The device panel centred on its caption at 106, or 6 px after a longer caption; the list
    // behind it, bottoms aligned, so that only its opened list shows.
    const int left = std::max(int(std::nearbyint(106 * g_fDPI)),
                              lblAudioDevicesTip->geometry().right() + 1 + ScaleByDpi(6));
    // With the caption at 188 and a panel 32 high, (18 - 32) / 2 = -7 puts the panel at 181.
    pnRecordAudioDevices->move(left, lblAudioDevicesTip->y() +
                                         (ScaleByDpi(18) - pnRecordAudioDevices->height()) / 2);
    pnRecordAudioDevices->raise();
    // That panel ends at 213, so a list 25 high goes to 188 and is covered completely.
    cmbRecordAudioDevices->move(pnRecordAudioDevices->x(), pnRecordAudioDevices->geometry().bottom() + 1 -
                                                               cmbRecordAudioDevices->height());
    cmbRecordAudioDevices->lower();
}

void TfrmAudioRecord::SetStatus(const QString& key) {
    m_strStatusKey = key;
    lblRecordStatusTip->setText(FormText(QStringLiteral("frmMain"), key));
    lblRecordStatusTip->adjustSize();
}

// Puts the whole display back to its resting state, including time and level, which
// btnStopRecordAudioClick leaves as they are. It runs no callback.
void TfrmAudioRecord::ShowIdle() {
    lblRecordTime->setText(QStringLiteral("00:00:00.0"));
    imgWaveTop->resize(0, imgWaveTop->height());
    SetStatus(QStringLiteral("strNoRecording"));
    btnStartRecordAudio->show();
    btnStopRecordAudio->hide();
    SetRecordAudioCtrlStatus(false);
}

// Ignored while a recording is running. The callback runs first, so any status or button change it
// makes in this window is replaced by the waiting state set after it.
void TfrmAudioRecord::btnStartRecordAudioClick() {
    if (g_bRecording)
        return;
    if (onStartRecord)
        onStartRecord();
    SetStatus(QStringLiteral("strWaitRecord"));
    btnStartRecordAudio->hide();
    btnStopRecordAudio->show();
    SetRecordAudioCtrlStatus(true);
}

// Passes the stop button to the callback, then releases the controls whatever the callback did.
void TfrmAudioRecord::btnStopRecordAudioClick() {
    if (onStopRecord)
        onStopRecord(btnStopRecordAudio);
    SetStatus(QStringLiteral("strNoRecording"));
    btnStartRecordAudio->show();
    btnStopRecordAudio->hide();
    SetRecordAudioCtrlStatus(false);
}

// Nothing may follow the callback here, since members of this window may no longer exist when it
// returns.
void TfrmAudioRecord::btnClose_RecordAudioClick() {
    // The guard closes and frees this window when it returns true.
    if (onCloseRecord)
        onCloseRecord();
}
