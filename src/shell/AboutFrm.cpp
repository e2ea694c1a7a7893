#include "shell/AboutFrm.h"

#include "core/DataPaths.h"
#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/ProductInfo.h"
#include "shell/HelpLinks.h"
#include "shell/MenuCommands.h"
#include "shell/ShellGlobals.h"
#include "widgets/DialogKeys.h"
#include "widgets/FormSupport.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"
#include "widgets/WindowPlacement.h"

#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>

namespace {
const QString kUserAgreement = QStringLiteral("https://www.vantelo.app/agreement/");

QLabel* textLabel(QWidget* parent, const char* name, int top, int pixelSize, const QString& colour) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(ScaleByDpi(pixelSize));
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(colour));
    l->move(0, ScaleByDpi(top));
    return l;
}

// A click on the user-agreement label opens the agreement.
class ClickFilter : public QObject {
public:
    // The parent owns the filter, so it goes with the label it watches. The callback holds the
    // window's pointer, which stays valid because the label is the window's child.
    ClickFilter(QObject* parent, std::function<void()> click) : QObject(parent), m_click(std::move(click)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The type is tested before the cast, since other events are not QMouseEvent objects.
        // Returning true keeps the release from the label; everything else takes the normal way.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_click;
};

// A skin picture at the control's size; above 100 % its larger twin scaled to it.
bool loadPicture(QPixmap& picture, QSize size, const QString& file, const QString& file2x) {
    if (g_fDPI > 1)
        return LoadScaledPicture(picture, size.width(), size.height(), g_strImagesDir + file2x);
    // Loaded into a local first, so a failed load leaves the caller's picture as it was. At 100 %
    // size is not used: the picture keeps its own measure.
    QPixmap p;
    if (!p.load(g_strImagesDir + file))
        return false;
    picture = p;
    return true;
}
} // namespace

TfrmAbout::TfrmAbout(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    FormCreate();
}

void TfrmAbout::FormCreate() {
    setAttribute(Qt::WA_StyledBackground);
    // The selector matches the object name set in the constructor and keeps the white background
    // off the child controls.
    setStyleSheet(QStringLiteral("#frmAbout{background:white;}"));
    setFixedSize(ScaleByDpi(400), ScaleByDpi(262));

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(ScaleByDpi(173), ScaleByDpi(20), ScaleByDpi(73), ScaleByDpi(73));
    imgLogo->setAlignment(Qt::AlignCenter);
    // The design logo stays when the skin has none.
    imgLogo->setText(QStringLiteral("◆"));
    imgLogo->setStyleSheet(QStringLiteral("color:#FF8728;font-size:%1px;").arg(ScaleByDpi(56)));
    QPixmap logo;
    if (loadPicture(logo, imgLogo->size(), QStringLiteral("Logo80.png"), QStringLiteral("Logo160.png"))) {
        // Setting a pixmap clears the label's text, so the glyph disappears. The label then takes
        // the picture's size, and centreTexts puts it back in the middle.
        imgLogo->setPixmap(logo);
        imgLogo->resize(logo.size());
    }

    lblName = textLabel(this, "lblName", 103, 24, QStringLiteral("black"));
    lblName->setText(QStringLiteral("Vantelo"));
    lblVersion = textLabel(this, "lblVersion", 151, 13, QStringLiteral("#676465"));
    lblVersion->setText(QStringLiteral("版本号： 1.0.0.0"));
    lblContect = textLabel(this, "lblContect", 192, 15, QStringLiteral("#0B65FC"));
    QFont link = lblContect->font();
    link.setUnderline(true);
    lblContect->setFont(link);
    lblContect->setCursor(Qt::PointingHandCursor);
    lblContect->setText(QStringLiteral("用户协议"));
    lblContect->installEventFilter(new ClickFilter(lblContect, [this] { lblContectClick(); }));
    lblCopyRight = textLabel(this, "lblCopyRight", 226, 12, QStringLiteral("#666666"));
    lblCopyRight->setGeometry(ScaleByDpi(24), ScaleByDpi(226), ScaleByDpi(349),
                              lblCopyRight->sizeHint().height());
    // This label keeps a fixed width and centres its lines inside it, so centreTexts leaves it
    // out.
    lblCopyRight->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblCopyRight->setWordWrap(true);

    btnFrmClose = new TRdImageButton(this);
    btnFrmClose->setObjectName(QStringLiteral("btnFrmClose"));
    btnFrmClose->setGeometry(ScaleByDpi(369), ScaleByDpi(10), ScaleByDpi(16), ScaleByDpi(16));
    btnFrmClose->setCursor(Qt::PointingHandCursor);
    QPixmap pic;
    // The hover and pressed pictures are tried only when the normal one loads; if one of them is
    // missing, just that state is left unset. Without the normal picture the button shows a drawn
    // cross.
    if (loadPicture(pic, btnFrmClose->size(), QStringLiteral("btnCloseFrm_Normal.png"),
                    QStringLiteral("btnCloseFrm_Normal@2x.png"))) {
        btnFrmClose->SetPicNormal(pic);
        if (loadPicture(pic, btnFrmClose->size(), QStringLiteral("btnCloseFrm_On.png"),
                        QStringLiteral("btnCloseFrm_On@2x.png")))
            btnFrmClose->SetPicMouseOn(pic);
        if (loadPicture(pic, btnFrmClose->size(), QStringLiteral("btnCloseFrm_Down.png"),
                        QStringLiteral("btnCloseFrm_Down@2x.png")))
            btnFrmClose->SetPicMouseDown(pic);
    } else {
        QFont f = font();
        f.setPixelSize(ScaleByDpi(13));
        btnFrmClose->SetFont(f, QColor(0x99, 0x99, 0x99));
        btnFrmClose->SetCaptionAlign(taCenter);
        btnFrmClose->SetCaption(QStringLiteral("✕"));
    }
    connect(btnFrmClose, &TRdImageButton::OnClick, this, &TfrmAbout::btnFrmCloseClick);
    // The first action is empty because there is nothing to confirm; the second presses the close
    // button.
    dlgkeys::SetDialogKeys(this, {}, dlgkeys::Press(btnFrmClose));

    LoadLang(g_strProductIni);
    QString copyRight;
    lblCopyRight->setText(
        ReadIniString(g_strProductIni, QStringLiteral("frmAbout"), QStringLiteral("copyRight"), copyRight));
    centreTexts();

    // Rounded corners of 14 x 14 over the client area.
    QPainterPath path;
    // A radius of 7 gives the 14 x 14 corner. The mask cuts the window's shape from rect(), so the
    // size has to be fixed before; the corners outside it are neither painted nor clickable.
    path.addRoundedRect(QRectF(rect()), 7, 7);
    setMask(QRegion(path.toFillPolygon().toPolygon()));

    wp::CentreOn(this, parentWidget());
}

void TfrmAbout::LoadLang(const QString& strSourceFile) {
    // The link's words are the interface's: read from the language in use (the design caption
    // when the language file has none), whatever product file there is.
    const QString agreement = FormText(QStringLiteral("frmAbout"), QStringLiteral("lblContect"));
    if (agreement != QLatin1String("???"))
        lblContect->setText(agreement);
    QString hint;
    btnFrmClose->setToolTip(
        ReadIniString(g_strLangFile, QStringLiteral("frmMain"), QStringLiteral("btnFrmClose_Hint"), hint));
    // The name is tried as given, then behind the program's data folder.
    QString file = strSourceFile;
    if (!QFileInfo::exists(file))
        file = ProgramDataDir() + strSourceFile;
    // The test for an empty name is needed: with one, file would be the data folder itself, and
    // that exists.
    if (strSourceFile.isEmpty() || !QFileInfo::exists(file)) {
        // No product file to name the version in the interface's words: the number alone.
        lblVersion->setText(g_strProductVersion.isEmpty() ? QStringLiteral("1.0.0.0") : g_strProductVersion);
        // Needed before this early return, because the version text has just changed width. The
        // product name keeps its built-in wording on this path.
        centreTexts();
        return;
    }
    QString name;
    lblName->setText(ReadIniString(file, QStringLiteral("Product"), QStringLiteral("Product short Name"),
                                   name, lblName->text()));
    QString tip, version;
    // The key ends in the language code, so a code of "en" reads lblVersionTip_en. The label's
    // present text serves as the default, so both reads come before it is replaced.
    ReadIniString(file, QStringLiteral("frmAbout"),
                  QStringLiteral("lblVersionTip_%1").arg(QString::fromLatin1(g_strLanguageCode)), tip,
                  lblVersion->text());
    ReadIniString(file, QStringLiteral("frmAbout"), QStringLiteral("Version"), version, lblVersion->text());
    // Joined without a space: any gap or colon has to be part of the tip.
    lblVersion->setText(tip + version);
    centreTexts();
}

void TfrmAbout::centreTexts() {
    for (QLabel* l : {lblName, lblVersion, lblContect}) {
        // The width must fit the words before the left edge is worked out. In a window 400 wide, a
        // label of 120 goes to (400 - 120) / 2 = 140; one of 420 goes to -10 and is cut equally on
        // both sides.
        l->adjustSize();
        l->move((width() - l->width()) / 2, l->y());
    }
    imgLogo->move((width() - imgLogo->width()) / 2, imgLogo->y());
}

void TfrmAbout::btnFrmCloseClick() {
    close();
}

void TfrmAbout::lblContectClick() {
    // The address is worked out at each click, so the product file is read then and not when the
    // window is built.
    OpenWebLink(UserAgreementUrl(g_strProductIni));
}

QUrl TfrmAbout::UserAgreementUrl(const QString& productIni) {
    QString value;
    ReadIniString(productIni, QStringLiteral("Product"), QStringLiteral("UserAgreement"), value);
    // Trimmed first, because spaces around the value would make a strict parse fail.
    value = value.trimmed();
    if (value != QLatin1String("???")) {
        const QUrl url(value, QUrl::StrictMode);
        if (menus::IsSafeWebLink(url))
            return url;
    }
    return QUrl(kUserAgreement);
}
