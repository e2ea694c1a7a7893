/*
 * Runs two long subtitle jobs: importing a subtitle file, and giving one subtitle's style to many
 * others. An import begins when its window is first shown: a worker thread reads the file,
 * parsed() collects the result on the GUI thread, lets the user settle a guessed encoding by a
 * second reading, and hands the cues to the caller's hooks. The style job copies its input in its
 * constructor, works on the copies, and sends back each restyled item by signal. Cancelling the
 * progress window only raises a flag and a signal; the import looks at the flag between steps and
 * closes the window itself.
 */
#include "text/SubtitleJobs.h"

#include "core/Log.h"
#include "core/WholeFileWriter.h"
#include "text/TextImageRules.h"
#include "textctrl/TextRender.h"
#include "timeline/ImageVideo.h"
#include "widgets/WrappedLabel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// ---- progress window ---------------------------------------------------------------------

TSubtitleProgressFrm::TSubtitleProgressFrm(QWidget* parent, const QString& title, const QString& cancel)
    : QDialog(parent) {
    setModal(true);
    setWindowTitle(title);
    setFixedSize(560, 240);
    setStyleSheet(QStringLiteral("QDialog{background:#1B1C21;} QLabel{color:#D0D3DA;}"
                                 "QProgressBar{background:#2A2C33;border:none;height:8px;}"
                                 "QProgressBar::chunk{background:#3D8BFF;}"
                                 "QPushButton{color:#D0D3DA;background:#33363F;border:1px solid #474B56;"
                                 "border-radius:4px;padding:6px 18px;}"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(30, 24, 30, 24);
    lblTitle = new QLabel(title, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTip = new QLabel(this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setWordWrap(true);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("imgPBBK"));
    // The bar counts tenths of a percent, so SetPbPosition scales by ten.
    pb->setRange(0, 1000);
    pb->setTextVisible(false);
    pb->setFixedHeight(8);
    lblPercent = new QLabel(QStringLiteral("0%"), this);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    btnCancel = new QPushButton(cancel, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    l->addWidget(lblTitle);
    l->addStretch();
    l->addWidget(lblTip);
    auto* bar = new QHBoxLayout;
    bar->addWidget(pb, 1);
    bar->addWidget(lblPercent);
    l->addLayout(bar);
    l->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    l->addLayout(buttons);
    // Escape and the window's close button also end in reject(), so every way out goes through the
    // same cancel.
    connect(btnCancel, &QPushButton::clicked, this, &TSubtitleProgressFrm::reject);
}

TfrmApplyStyleToAllSubtitle::TfrmApplyStyleToAllSubtitle(QWidget* parent, const QString& title,
                                                         const QString& cancel)
    : TSubtitleProgressFrm(parent, title, cancel) {
    setObjectName(QStringLiteral("frmApplyStyleToAllSubtitle"));
}

// Both the bar and the whole-number label cut off rather than round: 33.37 puts the bar at 333 and
// shows "33%", or "33.4%" with fraction, where asprintf rounds. Values outside 0 to 100 are
// clamped first.
void TSubtitleProgressFrm::SetPbPosition(double percent, bool fraction) {
    m_percent = std::clamp(percent, 0.0, 100.0);
    pb->setValue(int(m_percent * 10));
    lblPercent->setText(fraction ? QString::asprintf("%.1f%%", m_percent)
                                 : QString::number(int(m_percent)) + QLatin1Char('%'));
}

void TSubtitleProgressFrm::SetTip(const QString& tip) {
    lblTip->setText(tip);
}

QString TSubtitleProgressFrm::Tip() const {
    return lblTip->text();
}

// QDialog::reject is deliberately not called, so the window stays open while the job winds down.
// The flag makes a second press do nothing, and cancelled is emitted once at most.
void TSubtitleProgressFrm::reject() {
    // The job stops after the piece in hand and closes the window itself.
    if (!m_cancel) {
        m_cancel = true;
        btnCancel->setEnabled(false);
        emit cancelled();
    }
}

// ---- import ------------------------------------------------------------------------------

TfrmLoadSRT::TfrmLoadSRT(QWidget* parent, const QString& title, const QString& cancel, Hooks hooks)
    : TSubtitleProgressFrm(parent, title, cancel), m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("frmLoadSRT"));
    // A cancel while the file is read stops the reading; the window closes when it has stopped.
    connect(this, &TSubtitleProgressFrm::cancelled, this, [this] {
        // There is no thread until the start delay has run out; a cancel before that is caught by
        // the timer in showEvent.
        if (m_thread)
            m_thread->Stop();
    });
}

TfrmLoadSRT::~TfrmLoadSRT() {
    // Destroying a QThread that still runs aborts the program, so the wait must come before the
    // delete.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void TfrmLoadSRT::showEvent(QShowEvent* e) {
    TSubtitleProgressFrm::showEvent(e);
    // A window can be shown more than once, and only the first time may start the reading.
    if (m_started)
        return;
    m_started = true;
    SetPbPosition(0);
    // The timer returns control to the event loop, so the window can paint and take a cancel
    // before the reading starts.
    QTimer::singleShot(m_nDelayMs, this, [this] {
        if (CancelRequested()) {
            done(); // cancelled before the reading began
            return;
        }
        startReading(QByteArray());
    });
}

// Called with an empty name for the first reading and with the user's pick for the second. The
// finished signal is sent from the thread before it has fully ended, so the old thread is waited
// for even when its result has already been taken.
void TfrmLoadSRT::startReading(const QByteArray& forced) {
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    // The window's child: the destructor still waits for it and frees it before the children go.
    m_thread = new TThreadLoadSRT(m_strSRTFile, m_codePages, this, m_ownCodePages, m_localeCodePages, forced);
    // Queued, so parsed() runs on the GUI thread, where it may open dialogs and touch widgets.
    connect(m_thread, &QThread::finished, this, &TfrmLoadSRT::parsed, Qt::QueuedConnection);
    m_thread->start();
}

// Runs once per reading. A guess with several readings either ends the import or starts another
// reading, which comes back here; the hooks are reached only with a settled encoding.
void TfrmLoadSRT::parsed() {
    m_readResult = m_thread->Result();
    m_decoding = m_thread->Decoding();
    if (m_decoding.guess && m_decoding.readings.size() > 1 && !CancelRequested()) {
        // Another encoding reads the file as plainly with other words: the user, who knows the
        // words, picks; the reading starts again in that encoding. Closed, nothing comes in.
        TfrmSubtitleEncoding pick(this, m_strPickTitle, m_strPickInfo, m_strPickOK, m_strPickCancel,
                                  m_decoding.readings);
        if (pick.exec() != QDialog::Accepted) {
            // reject() only records the cancel here; done() is what closes the window.
            reject();
            done();
            return;
        }
        startReading(pick.Picked());
        return;
    }
    m_cues = m_thread->Cues();
    WriteLog(QStringLiteral("LoadSRT: %1 cues from %2 (%3)")
                 .arg(m_cues.size())
                 .arg(m_strSRTFile, QString::fromLatin1(m_decoding.codePage)));
    m_odd = m_thread->Odd();
    m_tried = m_thread->Tried();
    // A stop before the first cue drops the cues.
    if (m_cues.isEmpty() || CancelRequested() || (m_hooks.begin && !m_hooks.begin())) {
        // The tests above go in this order so that begin is called only when there are cues and no
        // cancel. A false from begin ends the import before any cue is handed over.
        done();
        return;
    }
    // Reading counts for the first 5 percent; progress() spreads the cues over the other 95.
    SetPbPosition(5);
    SetTip(QString(m_strTip).remove(QLatin1String("%s")));
    // A cancel partway undoes nothing here: m_made is whatever importCues returns, and done()
    // still calls finish for those cues.
    if (m_hooks.importCues)
        m_made = m_hooks.importCues(
            m_cues, m_nStartTimeLine, [this](int n) { return progress(n); }, m_lastEnd);
    SetPbPosition(100);
    done();
}

// n counts cues from 1; a value outside the list moves nothing but still lets events through. The
// test also keeps the division from meeting an empty list. With 4 cues, n = 1 gives 95 / 4 + 5 =
// 28.75 and n = 4 gives 100. The caller should stop on false.
bool TfrmLoadSRT::progress(int n) {
    if (n > 0 && n <= m_cues.size()) {
        QString words = m_cues.at(n - 1).SubtitleText;
        // Both replacements work on copies, so m_strTip keeps its placeholder for the next cue and
        // the cue keeps its line breaks.
        SetTip(QString(m_strTip).replace(QLatin1String("%s"),
                                         words.replace(QLatin1String("\r\n"), QLatin1String(" "))));
        SetPbPosition(double(n) * 95 / m_cues.size() + 5);
    }
    // The window paints and its cancel button answers between the batches of cues.
    QCoreApplication::processEvents();
    // Read after processEvents, since a click on cancel is handled inside that call.
    return !CancelRequested();
}

// The single way out of an import. m_nRet is -1 when something was made and 0 otherwise, and
// finish runs before the window closes. It must close with accept(), because reject() is
// overridden to leave the window open.
void TfrmLoadSRT::done() {
    m_nRet = m_made > 0 ? -1 : 0;
    if (m_made > 0 && m_hooks.finish)
        m_hooks.finish(m_made, m_lastEnd);
    accept();
}

// ---- encoding pick -----------------------------------------------------------------------

namespace {

// The writing system a code page serves, after its name in the list.
QString codePageLabel(const QByteArray& page) {
    static const QList<std::pair<const char*, const char*>> names = {
        {"GB18030", "简体中文 (GB18030/GBK)"},
        {"BIG5", "繁體中文 (Big5)"},
        {"CP950", "繁體中文 (CP950)"},
        {"CP932", "日本語 (Shift-JIS)"},
        {"SHIFT_JIS", "日本語 (Shift-JIS)"},
        {"EUC-JP", "日本語 (EUC-JP)"},
        {"CP949", "한국어 (EUC-KR/CP949)"},
        {"WINDOWS-1250", "Central European (Windows-1250)"},
        {"WINDOWS-1251", "Кириллица (Windows-1251)"},
        {"KOI8-R", "Кириллица (KOI8-R)"},
        {"KOI8-U", "Кирилиця (KOI8-U)"},
        {"WINDOWS-1252", "Western (Windows-1252)"},
        {"WINDOWS-1253", "Ελληνικά (Windows-1253)"},
        {"WINDOWS-1254", "Türkçe (Windows-1254)"},
        {"WINDOWS-1255", "עברית (Windows-1255)"},
        {"WINDOWS-1256", "العربية (Windows-1256)"},
        {"WINDOWS-1257", "Baltic (Windows-1257)"},
        {"WINDOWS-1258", "Tiếng Việt (Windows-1258)"},
        {"CP874", "ไทย (Windows-874)"},
        {"TIS-620", "ไทย (TIS-620)"}};
    // The whole name must match, case included; a page not in the list is shown under its own
    // name.
    for (const auto& [name, label] : names)
        if (page == name)
            return QString::fromUtf8(label);
    return QString::fromLatin1(page);
}

} // namespace

TfrmSubtitleEncoding::TfrmSubtitleEncoding(QWidget* parent, const QString& title, const QString& info,
                                           const QString& ok, const QString& cancel,
                                           const QList<SubtitleReading>& readings)
    : QDialog(parent), m_readings(readings) {
    setObjectName(QStringLiteral("frmSubtitleEncoding"));
    setModal(true);
    setWindowTitle(title);
    setStyleSheet(QStringLiteral("QDialog{background:#1B1C21;} QLabel{color:#D0D3DA;}"
                                 "QComboBox,QPlainTextEdit{color:#D0D3DA;background:#2A2C33;"
                                 "border:1px solid #474B56;padding:4px;}"
                                 "QComboBox QAbstractItemView{color:#D0D3DA;background:#2A2C33;"
                                 "selection-background-color:#3D8BFF;selection-color:#FFFFFF;}"
                                 "QPushButton{color:#D0D3DA;background:#33363F;border:1px solid #474B56;"
                                 "border-radius:4px;padding:6px 18px;}"));
    resize(520, 360);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(30, 24, 30, 24);
    l->setSpacing(12);
    auto* lblInfo = new TWrappedLabel(info, this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    l->addWidget(lblInfo);
    cmbEncoding = new QComboBox(this);
    cmbEncoding->setObjectName(QStringLiteral("cmbEncoding"));
    // The raw name travels as item data because labels are not unique: CP932 and SHIFT_JIS share
    // one. The first item added becomes the current one, so the dialog opens on the reading the
    // decoder took.
    for (const SubtitleReading& r : readings)
        cmbEncoding->addItem(codePageLabel(r.codePage), r.codePage);
    l->addWidget(cmbEncoding);
    memPreview = new QPlainTextEdit(this);
    memPreview->setObjectName(QStringLiteral("memPreview"));
    memPreview->setReadOnly(true);
    l->addWidget(memPreview, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(ok, this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(cancel, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    l->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Items were added in the order of the readings, so the combo's index is also the index into
    // m_readings. An index of -1, from an empty combo, clears the preview.
    auto show = [this](int i) {
        memPreview->setPlainText(i >= 0 && i < m_readings.size() ? Preview(m_readings.at(i).text)
                                                                 : QString());
    };
    connect(cmbEncoding, &QComboBox::currentIndexChanged, this, show);
    // The items were added before the connection was made, so the first preview has to be asked
    // for.
    show(cmbEncoding->currentIndex());
}

QByteArray TfrmSubtitleEncoding::Picked() const {
    return cmbEncoding->currentData().toByteArray();
}

// The limit counts cues, not rows: eight cues of two lines each give sixteen rows. Only the start
// of the text is parsed, which bounds the work on each change of encoding. When no cue is found
// there, the first eight raw lines are shown instead.
QString TfrmSubtitleEncoding::Preview(const QString& text) {
    constexpr int kLines = 8;
    QStringList lines;
    const QList<TSRTSubtitleInfo> cues = ParseSrtText(text.left(64 * 1024));
    for (const TSRTSubtitleInfo& cue : cues) {
        if (lines.size() >= kLines)
            break;
        lines << QString(cue.SubtitleText).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    if (lines.isEmpty())
        lines = text.left(4096).split(QLatin1Char('\n')).mid(0, kLines);
    return lines.join(QLatin1Char('\n'));
}

// ---- apply to all ------------------------------------------------------------------------

TThreadApplyToAllSubtitle::TThreadApplyToAllSubtitle(const Job& job, QObject* parent)
    : QThread(parent), m_job(job) {
    // itemDone carries this type from the worker to another thread, and a queued signal can only
    // carry a registered type.
    qRegisterMetaType<SubtitleRestyle>();
    // Everything the worker needs is copied here, on the GUI thread.
    if (!job.source || job.source->ArrTextInfo.isEmpty())
        return;
    const TTextInfo& src = job.source->ArrTextInfo.first();
    m_template = src.TextParam;
    m_animation = src.nAnimation;
    m_angle = src.nAngle;
    // Only the centre of the source's box is kept; each item's own box is later placed around it.
    m_cx = (double(src.rcPos.Left) + src.rcPos.Right) / 2;
    m_cy = (double(src.rcPos.Top) + src.rcPos.Bottom) / 2;
    for (TImageVideo* item : job.items) {
        // Skipped entries stay in the list so that progress still counts by position in job.items.
        // The item pointer is only passed back in the result; the worker never reads through it.
        const bool skip = !item || item == job.source || item->ArrTextInfo.isEmpty();
        m_inputs.append({item, skip ? TTextInfo() : item->ArrTextInfo.first(), skip});
    }
}

// Starts from the old text, so fields not set here survive. An example of the box: going from font
// size 20 to 40 around the centre (300, 400), a box of 100 by 30 becomes 200 by 60 and spans 200
// to 400 across and 370 to 430 down.
TTextInfo TThreadApplyToAllSubtitle::Restyled(const TTextInfo& old, const RD_VE_TEXT_PARAM& templ,
                                              int32_t animation, int32_t angle, double cx, double cy,
                                              double sourceFontSize) {
    TTextInfo t = old;
    t.bEdit = 1;
    t.nAnimation = animation;
    t.nAngle = angle;
    t.TextParam = templ;
    // The template brings the source's words and identity along, so the item's own are put back.
    // nIndex also goes into the picture file names in run().
    t.TextParam.strText = old.TextParam.strText;
    t.TextParam.nType = old.TextParam.nType;
    t.TextParam.nIndex = old.TextParam.nIndex;
    // The box follows the font size (its words stay) and is centred on the source's centre.
    double w = double(old.rcPos.Right) - old.rcPos.Left, h = double(old.rcPos.Bottom) - old.rcPos.Top;
    // Without two positive font sizes there is no ratio; the box then keeps its size and only
    // moves.
    if (old.TextParam.nFontSize > 0 && sourceFontSize > 0) {
        const double k = sourceFontSize / old.TextParam.nFontSize;
        w *= k;
        h *= k;
    }
    const double left = cx - w / 2, top = cy - h / 2;
    t.rcPos = SLIDE_RECT{float(left), float(top), float(left + w), float(top + h)};
    return t;
}

// A stop is looked at between items, so an item once begun is finished and sent. Skipped items
// send nothing, yet count towards the percentage: with 4 items and the second skipped, the signals
// say 25, 75 and 100.
void TThreadApplyToAllSubtitle::run() {
    const int count = int(m_inputs.size());
    for (int i = 0; i < count && !m_stop; ++i) {
        const Input& in = m_inputs.at(i);
        if (in.skip)
            continue;
        SubtitleRestyle change;
        change.item = in.item;
        change.text = Restyled(in.text0, m_template, m_animation, m_angle, m_cx, m_cy, m_template.nFontSize);
        // The two pictures, rendered here by the one size rule of text pictures; the GUI thread
        // only swaps them in.
        const QRectF rect = tx::TextRectOf(change.text.rcPos);
        auto drawAt = [&](QSize frame, bool big) -> QString {
            // A frame without area gets no picture, and an empty path stands for that as well as
            // for a failed write.
            if (frame.isEmpty())
                return QString();
            const QString file = tx::NewTextPictureName(m_job.folder, change.text.TextParam.nIndex, big);
            return WriteScratchPicture(file, textctrl::RenderTextForFrame(change.text.TextParam, rect, frame,
                                                                          change.text.nAngle))
                       ? file
                       : QString();
        };
        // The copied text still names the pictures of the old style, so both paths are replaced
        // even when drawing yields none.
        change.text.strSaveImg = drawAt(m_job.windowSize, false);
        change.text.strSaveImg_FullScreen = drawAt(m_job.fullSize, true);
        emit itemDone(change, (i * 100.0 + 100.0) / count, TextParamText(in.text0.TextParam));
    }
    // Sent after a stop too, and when there was nothing to do, so a receiver can't take it as
    // proof that every item was restyled.
    emit finishedAll();
}
