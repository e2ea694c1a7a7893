/*
 * Lets the user pick a folder and stores it in the settings file as soon as it is chosen. Two
 * functions in pj do the file work; the window reads the setting when shown, writes it after a
 * browse and passes the stored form to saveDirChanged. The text field doubles as the window's
 * state: its text is where browsing starts and the folder that is opened. The constructor fills
 * the hooks chooseFolder and openFolder, while saveDirChanged is left to the owner.
 */
#include "project/SetProjectSaveDirFrm.h"

#include "core/DpiScale.h"
#include "core/MemIniFile.h"
#include "core/PathNames.h"
#include "widgets/DialogKeys.h"
#include "widgets/FormSupport.h"
#include "widgets/ShadowFrm.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>

namespace pj {

namespace {
const QString kCommon = QStringLiteral("Common");
const QString kSaveDir = QStringLiteral("SaveDir");
} // namespace

QString ReadProjectSaveDir(const QString& settingFile, const QString& defaultDir) {
    const MemIniFile ini(settingFile);
    // A file that did not load and an empty or missing value both end as an empty string, so one
    // test below covers every case for the default.
    const QString dir = ini.loaded() ? ini.readString(kCommon, kSaveDir, QString()) : QString();
    return dir.isEmpty() ? defaultDir : dir;
}

QString StoreProjectSaveDir(const QString& settingFile, const QString& folder) {
    if (folder.isEmpty())
        return QString();
    // The slash is added before writing, so the file, the returned text and the window's field
    // hold the same form: "/home/videos" becomes "/home/videos/".
    const QString dir = AddTrailingSlash(folder);
    MemIniFile ini(settingFile);
    if (!ini.loaded()) // a new settings file is UTF-8 with a byte-order mark, as the shell writes it
        ini.setEncoding(MemIniFile::Encoding::Utf8Bom);
    ini.writeString(kCommon, kSaveDir, dir);
    // The result is kept first because the cached entry has to be dropped after the write, and
    // that happens on failure too.
    const bool ok = ini.updateFile();
    MemIniFile::forgetCached(settingFile);
    return ok ? dir : QString();
}

} // namespace pj

namespace {

const QString kSaveDirSection = QStringLiteral("frmSetProjectSaveDir");

QString buttonStyle() {
    return QStringLiteral(
        "QPushButton{color:#FFFFFF;background:#3A4048;border:none;border-radius:4px;padding:0px;}"
        "QPushButton:hover{background:#4A525C;}QPushButton:pressed{background:#2E343B;}");
}

} // namespace

// No setting is read here: the folder field stays empty until FormShow fills it.
TfrmSetProjectSaveDir::TfrmSetProjectSaveDir(QWidget* owner, QString settingFile, QString defaultDir)
    : QDialog(owner), m_settingFile(std::move(settingFile)), m_defaultDir(std::move(defaultDir)) {
    setObjectName(QStringLiteral("frmSetProjectSaveDir"));
    // Without a system frame the window has no title bar, hence its own close button and the
    // dragging in the mouse handlers.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    // Positions and sizes are given for 100 % and pass through ScaleByDpi one by one; a bare
    // number would drift from the rest at other scales.
    resize(ScaleByDpi(560), ScaleByDpi(195));

    lblTitle = new QLabel(FormText(kSaveDirSection, QStringLiteral("lblTitle")), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(ScaleByDpi(24), ScaleByDpi(16), ScaleByDpi(440), ScaleByDpi(28));
    lblTitle->setFont(YaHeiFont(ScaleByDpi(16), true));
    lblTitle->setStyleSheet(QStringLiteral("color:#FFFFFF;"));

    lblOutDirTip = new QLabel(FormText(kSaveDirSection, QStringLiteral("lblOutDirTip")), this);
    lblOutDirTip->setObjectName(QStringLiteral("lblOutDirTip"));
    lblOutDirTip->setGeometry(ScaleByDpi(30), ScaleByDpi(66), ScaleByDpi(100), ScaleByDpi(30));
    lblOutDirTip->setFont(YaHeiFont(ScaleByDpi(13)));
    lblOutDirTip->setStyleSheet(QStringLiteral("color:#C8C8C8;"));

    // The read-only folder text on its frame.
    edSaveDir = new QLineEdit(this);
    edSaveDir->setObjectName(QStringLiteral("edSaveDir"));
    // Read-only keeps typed text out, so the field holds a folder from the setting, the default or
    // the chooser.
    edSaveDir->setReadOnly(true);
    edSaveDir->setGeometry(ScaleByDpi(130), ScaleByDpi(66), ScaleByDpi(330), ScaleByDpi(30));
    edSaveDir->setFont(YaHeiFont(ScaleByDpi(12)));
    edSaveDir->setStyleSheet(QStringLiteral("QLineEdit{color:#DADADA;background:#1A1F24;border:1px solid "
                                            "#444A52;border-radius:3px;padding:0 6px;}"));

    btnBrowser = new QPushButton(QStringLiteral("..."), this);
    btnBrowser->setFont(YaHeiFont(ScaleByDpi(13), true));
    btnBrowser->setObjectName(QStringLiteral("btnBrowser"));
    // The right edges line up at 530: 468 + 62 here, 30 + 500 for the tip and 420 + 110 for the
    // open button.
    btnBrowser->setGeometry(ScaleByDpi(468), ScaleByDpi(66), ScaleByDpi(62), ScaleByDpi(30));
    btnBrowser->setStyleSheet(buttonStyle());
    btnBrowser->setCursor(Qt::PointingHandCursor);

    lblTip = new QLabel(FormText(kSaveDirSection, QStringLiteral("lblTip")), this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setGeometry(ScaleByDpi(30), ScaleByDpi(104), ScaleByDpi(500), ScaleByDpi(36));
    lblTip->setWordWrap(true);
    lblTip->setFont(YaHeiFont(ScaleByDpi(12)));
    lblTip->setStyleSheet(QStringLiteral("color:#9C9C9C;"));

    btnOpenDir = new QPushButton(FormText(kSaveDirSection, QStringLiteral("btnOpenDir")), this);
    btnOpenDir->setObjectName(QStringLiteral("btnOpenDir"));
    btnOpenDir->setGeometry(ScaleByDpi(420), ScaleByDpi(148), ScaleByDpi(110), ScaleByDpi(32));
    btnOpenDir->setFont(YaHeiFont(ScaleByDpi(13)));
    btnOpenDir->setStyleSheet(buttonStyle());
    btnOpenDir->setCursor(Qt::PointingHandCursor);

    btnFrmClose = new QPushButton(QStringLiteral("\u2715"), this);

    btnFrmClose->setFocusPolicy(Qt::NoFocus); // the title row's box: Return never lands on it
    btnFrmClose->setObjectName(QStringLiteral("btnFrmClose"));
    btnFrmClose->setGeometry(ScaleByDpi(520), ScaleByDpi(12), ScaleByDpi(28), ScaleByDpi(28));
    btnFrmClose->setFont(YaHeiFont(ScaleByDpi(14)));
    btnFrmClose->setToolTip(FormText(kSaveDirSection, QStringLiteral("btnFrmCloseHint")));
    btnFrmClose->setStyleSheet(QStringLiteral("QPushButton{color:#C8C8C8;background:transparent;border:none;}"
                                              "QPushButton:hover{color:#FFFFFF;}"));

    connect(btnBrowser, &QPushButton::clicked, this, [this] { btnBrowserClick(); });
    connect(btnOpenDir, &QPushButton::clicked, this, [this] { btnOpenDirClick(); });
    connect(btnFrmClose, &QPushButton::clicked, this, [this] { btnFrmCloseClick(); });
    // The folder chosen is kept at once: closing is the window's only finishing step, for both keys.
    dlgkeys::SetDialogKeys(this, dlgkeys::Press(btnFrmClose), dlgkeys::Press(btnFrmClose));

    chooseFolder = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(this, title, start);
    };
    // fromLocalFile escapes the path, so a "#" or "%" in a folder name is not read as part of the
    // URL's syntax.
    openFolder = [](const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    // Shown, moved and gone with this window.
    m_shadow = new TfrmShadow(this);
}

TfrmSetProjectSaveDir::~TfrmSetProjectSaveDir() = default;

void TfrmSetProjectSaveDir::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window is placed before the shadow follows it, or the shadow would line up with the old
    // position. The setting is read again at every show, so a change made elsewhere appears.
    CentreOnOwnerWindow(this);
    if (m_shadow)
        m_shadow->FollowOwner();
    FormShow();
}

void TfrmSetProjectSaveDir::FormShow() {
    edSaveDir->setText(pj::ReadProjectSaveDir(m_settingFile, m_defaultDir));
    // setText leaves the cursor at the end, which would scroll a long path to its tail; position 0
    // shows its beginning.
    edSaveDir->setCursorPosition(0);
}

void TfrmSetProjectSaveDir::btnBrowserClick() {
    QString title = FormText(QStringLiteral("msgMain"), QStringLiteral("strSelectFolder"));
    if (title.isEmpty() || title == QLatin1String("???"))
        title = QStringLiteral("选择文件夹");
    // Calling an empty std::function throws, so an unset hook is treated like a cancelled dialog.
    const QString chosen = chooseFolder ? chooseFolder(title, edSaveDir->text()) : QString();
    if (chosen.isEmpty())
        return; // cancelled: the setting stays
    // When the write fails, the field and the listener keep the old folder, so the window does not
    // show one that was not stored.
    const QString stored = pj::StoreProjectSaveDir(m_settingFile, chosen);
    if (stored.isEmpty())
        return;
    edSaveDir->setText(stored);
    edSaveDir->setCursorPosition(0);
    // Told last, and with the stored form including its slash, so a listener that looks at the
    // window finds the new folder already there.
    if (saveDirChanged)
        saveDirChanged(stored);
}

void TfrmSetProjectSaveDir::btnOpenDirClick() {
    const QString folder = edSaveDir->text().trimmed();
    if (!folder.isEmpty() && openFolder)
        openFolder(folder);
}

void TfrmSetProjectSaveDir::btnFrmCloseClick() {
    // Closing a QDialog counts as rejecting it, even after a folder was stored; a caller learns of
    // a new folder through saveDirChanged and not from the dialog's result.
    close();
}

void TfrmSetProjectSaveDir::paintEvent(QPaintEvent*) {
    // The translucent window has no background of its own, so the skin painted here is all that
    // lies behind the controls.
    PaintRoundedSkin(this, QStringLiteral("ConvertBK.png"), 5);
}

void TfrmSetProjectSaveDir::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_bDragging = true;
        // Keeps the distance from the window's corner to the pointer. With the window at (100,
        // 100) and a press at (130, 110) it is (30, 10); moving the pointer to (150, 140) then
        // puts the window at (120, 130).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void TfrmSetProjectSaveDir::mouseMoveEvent(QMouseEvent* event) {
    // buttons() is the state during the move; button() is empty for move events. Testing it as
    // well ends the drag if the release was never delivered here.
    if (m_bDragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void TfrmSetProjectSaveDir::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_bDragging = false;
}
