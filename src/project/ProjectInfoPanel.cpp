/*
 * Shows the open project's facts as rows of a caption and a value, and holds the small helpers
 * that format them. The setters put text into the value labels and then call
 * RefreshProjectInfoViewUI, which places the rows from the current text widths and the panel's
 * size. A language change and a resize end in the same layout, so positions are worked out in one
 * place.
 */
#include "project/ProjectInfoPanel.h"

#include "core/PathNames.h"

#include "core/DpiScale.h"
#include "project/ProjectNaming.h"
#include "widgets/FormSupport.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <algorithm>

namespace pj {

QString FrameRateText(float fFps) {
    // The value as single precision widened to double, then 15 significant digits.
    return QLocale::c().toString(double(fFps), 'g', 15);
}

QString FrameSizeText(int nWidth, int nHeight) {
    return QStringLiteral("%1x%2").arg(nWidth).arg(nHeight);
}

// Estimates the wrapped height from the text's width on a single line: one line of 18 for each
// full label width, plus one. A text of 450 in a label of 200 gives 450 / 200 = 2, so 18 * 2 + 18
// = 54. The guard for zero and negative widths also prevents a division by zero.
int SavePathLabelHeight(int textPixelWidth, int labelWidth) {
    if (labelWidth <= 0)
        return 18;
    return 18 * (textPixelWidth / labelWidth) + 18;
}

} // namespace pj

namespace {

QLabel* infoLabel(QWidget* parent, const char* name, const char* colour) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(YaHeiFont(ScaleByDpi(13)));
    l->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(colour)));
    return l;
}

} // namespace

TProjectInfoPanel::TProjectInfoPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnEdit_ProjectMsg"));
    sbEditProjectBox = new QWidget(this);
    sbEditProjectBox->setObjectName(QStringLiteral("sbEditProjectBox"));
    sbEditProjectBox->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one object, so the background rule does not spread to the labels
    // inside it.
    sbEditProjectBox->setStyleSheet(QStringLiteral("#sbEditProjectBox{background:#1A1F24;}"));
    lbl_ProjectNameTip = infoLabel(sbEditProjectBox, "lbl_ProjectNameTip", "#8C8C8C");
    lbl_ProjectSaveTip = infoLabel(sbEditProjectBox, "lbl_ProjectSaveTip", "#8C8C8C");
    lbl_AspectTip = infoLabel(sbEditProjectBox, "lbl_AspectTip", "#8C8C8C");
    lbl_RatioTip = infoLabel(sbEditProjectBox, "lbl_RatioTip", "#8C8C8C");
    lbl_FpsTip = infoLabel(sbEditProjectBox, "lbl_FpsTip", "#8C8C8C");
    lbl_ProjectName = infoLabel(sbEditProjectBox, "lbl_ProjectName", "#DADADA");
    lbl_ProjectSavePath = infoLabel(sbEditProjectBox, "lbl_ProjectSavePath", "#DADADA");
    // The folder is the one value that may take several lines; aligned to the top, its first line
    // stays level with its caption.
    lbl_ProjectSavePath->setWordWrap(true);
    lbl_ProjectSavePath->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl_ProjectAspect = infoLabel(sbEditProjectBox, "lbl_ProjectAspect", "#DADADA");
    lbl_ProjectRatio = infoLabel(sbEditProjectBox, "lbl_ProjectRatio", "#DADADA");
    lbl_ProjectFPS = infoLabel(sbEditProjectBox, "lbl_ProjectFPS", "#DADADA");
    lbl_ProjectAspect->setText(QStringLiteral("16:9"));
    lbl_ProjectRatio->setText(QStringLiteral("1280x720"));
    lbl_ProjectFPS->setText(QStringLiteral("25"));
    // Has to come last: it fills the captions and lays out the rows, which touches each label made
    // above.
    LoadLang();
}

void TProjectInfoPanel::LoadLang() {
    const QString s = QStringLiteral("frmMain");
    lbl_ProjectNameTip->setText(FormText(s, QStringLiteral("lbl_ProjectNameTip")));
    lbl_ProjectSaveTip->setText(FormText(s, QStringLiteral("lbl_ProjectSaveTip")));
    lbl_AspectTip->setText(FormText(s, QStringLiteral("lbl_AspectTip")));
    lbl_RatioTip->setText(FormText(s, QStringLiteral("lbl_RatioTip")));
    lbl_FpsTip->setText(FormText(s, QStringLiteral("lbl_FpsTip")));
    RefreshProjectInfoViewUI();
}

void TProjectInfoPanel::ShowProject(const QString& projectFile, const QString& noNameText,
                                    const QString& saveDir) {
    if (!projectFile.isEmpty()) {
        lbl_ProjectName->setText(pj::ProjectTitle(projectFile));
        // absolutePath drops the file name and the slash before it, so /home/a/p.x is shown as
        // /home/a/.
        lbl_ProjectSavePath->setText(QFileInfo(projectFile).absolutePath() + u'/');
    } else {
        lbl_ProjectName->setText(noNameText);
        lbl_ProjectSavePath->setText(saveDir);
    }
    RefreshProjectInfoViewUI();
}

void TProjectInfoPanel::SetProjectRatioAndFPS(int nWidth, int nHeight, float fFps) {
    lbl_ProjectRatio->setText(pj::FrameSizeText(nWidth, nHeight));
    lbl_ProjectFPS->setText(pj::FrameRateText(fFps));
    RefreshProjectInfoViewUI();
}

void TProjectInfoPanel::SetAspectText(const QString& text) {
    lbl_ProjectAspect->setText(text);
    RefreshProjectInfoViewUI();
}

void TProjectInfoPanel::resizeEvent(QResizeEvent*) {
    RefreshProjectInfoViewUI();
}

void TProjectInfoPanel::RefreshProjectInfoViewUI() {
    // Clamped at zero, because a panel smaller than the margins would give a negative size.
    sbEditProjectBox->setGeometry(0, 0, std::max(0, width() - ScaleByDpi(30)),
                                  std::max(0, height() - ScaleByDpi(20)));
    // Sizes must fit the texts before widths and heights are read below. The folder label is left
    // out: its width is what the value column leaves over, and its height follows from that.
    for (QLabel* l : {lbl_ProjectNameTip, lbl_ProjectSaveTip, lbl_AspectTip, lbl_RatioTip, lbl_FpsTip,
                      lbl_ProjectName, lbl_ProjectAspect, lbl_ProjectRatio, lbl_ProjectFPS})
        l->adjustSize();
    const int tipLeft = ScaleByDpi(20);
    const int gap = ScaleByDpi(24);
    lbl_ProjectNameTip->move(tipLeft, ScaleByDpi(30));
    // The value column starts right of the widest caption, whatever the language. With unscaled
    // sizes and a widest caption of 70, that is 70 + 20 + 10 = 100.
    const int valueLeft = std::max({lbl_ProjectNameTip->width(), lbl_ProjectSaveTip->width(),
                                    lbl_AspectTip->width(), lbl_RatioTip->width(), lbl_FpsTip->width()}) +
                          tipLeft + ScaleByDpi(10);
    lbl_ProjectName->move(valueLeft, lbl_ProjectNameTip->y());
    lbl_ProjectSaveTip->move(tipLeft, lbl_ProjectNameTip->y() + lbl_ProjectNameTip->height() + gap);
    // At least 10, so the height estimate gets a positive width even in a very narrow panel.
    const int pathWidth = std::max(10, sbEditProjectBox->width() - valueLeft - 10);
    const int textWidth =
        QFontMetrics(lbl_ProjectSavePath->font()).horizontalAdvance(lbl_ProjectSavePath->text());
    // The estimate counts in unscaled lines of 18, so the DPI scale is applied to its result.
    lbl_ProjectSavePath->setGeometry(valueLeft, lbl_ProjectSaveTip->y(), pathWidth,
                                     ScaleByDpi(pj::SavePathLabelHeight(textWidth, pathWidth)));
    QWidget* above = lbl_ProjectSavePath;
    QLabel* const rows[3][2] = {
        {lbl_AspectTip, lbl_ProjectAspect}, {lbl_RatioTip, lbl_ProjectRatio}, {lbl_FpsTip, lbl_ProjectFPS}};
    // Each row hangs below the one before it, the first below the folder label, so a folder text
    // that wraps pushes the later rows down.
    for (const auto& row : rows) {
        row[0]->move(tipLeft, above->y() + above->height() + gap);
        row[1]->move(valueLeft, row[0]->y());
        above = row[0];
    }
}
