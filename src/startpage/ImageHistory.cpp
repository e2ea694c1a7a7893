#include "startpage/ImageHistory.h"

#include "core/DpiScale.h"
#include "widgets/FormSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>

int g_nHistoryItemWidth = 115;
int g_nHistoryItemHeight = 110;

namespace {
int R(int n, double dpi) {
    return qRound(n * dpi);
}
QImage functionIcon(const QString& name) {
    // The "@2x" icons from a factor above 1.5 on.
    const QString file = QStringLiteral("StartGuide/2.9.0.0/") + name;
    if (g_fDPI > 1.5) {
        const QImage big = SkinImage(file + QStringLiteral("@2x.png"));
        if (!big.isNull())
            return big;
    }
    return SkinImage(file + QStringLiteral(".png"));
}
} // namespace

TImageHistory::TImageHistory(QWidget* owner) : QWidget(owner) {
    resize(g_nHistoryItemWidth, g_nHistoryItemHeight);
    setMouseTracking(true);
}

QRect TImageHistory::BackgroundRect(double dpi) {
    return {0, 0, R(116, dpi), R(65, dpi)};
}

QRect TImageHistory::FunctionIconRect(int tileWidth, double dpi) {
    const int right = tileWidth - R(4, dpi);
    const int top = R(44, dpi);
    return QRect(QPoint(right - R(16, dpi), top), QPoint(right, top + R(16, dpi)) - QPoint(1, 1));
}

int TImageHistory::NameTop(double dpi) {
    return R(71, dpi);
}

QRect TImageHistory::CoverRect(const QSize& pictureSize, double dpi) {
    const QRect box = BackgroundRect(dpi);
    if (pictureSize.isEmpty())
        return {};
    const QSize fitted = pictureSize.scaled(box.size(), Qt::KeepAspectRatio);
    return {qRound((box.width() - fitted.width()) / 2.0), qRound((box.height() - fitted.height()) / 2.0),
            fitted.width(), fitted.height()};
}

void TImageHistory::SetstrDisplayText(const QString& value) {
    FstrDisplayText = value;
    ReDraw();
}

void TImageHistory::SetstrDisplayDes(const QString& value) {
    FstrDisplayDes = value;
    setToolTip(value.isEmpty() ? QString() : FstrDisplayText + QStringLiteral("\n\r") + value);
}

void TImageHistory::SetstrCoverPath(const QString& value) {
    FstrCoverPath = value;
    if (!QFileInfo(value).isFile())
        return;
    FPicConver = QImage(value);
    ReDraw();
}

void TImageHistory::SetSelected(bool value) {
    FbSelected = value;
    const TMouseState before = FState;
    if (value)
        FState = TMouseState::msSelect;
    else if (FState == TMouseState::msSelect)
        FState = TMouseState::msNormal;
    if (FState != before)
        ReDraw();
}

void TImageHistory::RefreshHint() {
    setToolTip(FstrDisplayText);
}

void TImageHistory::ReDraw() {
    m_bReDraw = true;
    update();
}

void TImageHistory::DrawTile() {
    ++m_drawCount;
    const double dpi = g_fDPI;
    m_card = QImage(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    m_card.setDevicePixelRatio(devicePixelRatioF());
    m_card.fill(QColor(0x1B, 0x1B, 0x1B));
    QPainter p(&m_card);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A card lower than its name line (the tabbed page's list) becomes a row: the cover box
    // fitted to the card's height at the left, the two text lines beside it.
    const bool row = height() < NameTop(dpi);
    const QRect full = BackgroundRect(dpi);
    const QRect box = row ? QRect(0, 0, height() * full.width() / full.height(), height()) : full;
    if (FPicBk.isNull())
        FPicBk = SkinImage(QStringLiteral("StartGuide/history/bk.png"));
    if (!FPicBk.isNull())
        p.drawImage(box, FPicBk);
    if (FPicConver.isNull())
        FPicConver = QFileInfo(FstrCoverPath).isFile()
                         ? QImage(FstrCoverPath)
                         : SkinImage(QStringLiteral("StartGuide/history/conver_1.png"));
    if (!FPicConver.isNull()) {
        const QSize fitted = FPicConver.size().scaled(box.size(), Qt::KeepAspectRatio);
        p.drawImage(row ? QRect(box.topLeft() + QPoint((box.width() - fitted.width()) / 2,
                                                       (box.height() - fitted.height()) / 2),
                                fitted)
                        : CoverRect(FPicConver.size(), dpi),
                    FPicConver);
    }
    if (bChangeStatus && nCurrentStatus != 0) {
        if (FrcFunction.isEmpty())
            FrcFunction =
                row ? QRect(width() - R(20, dpi), (height() - R(16, dpi)) / 2, R(16, dpi), R(16, dpi))
                    : FunctionIconRect(width(), dpi);
        const QImage icon = !bCheck ? functionIcon(QStringLiteral("ico_cd"))
                                    : functionIcon(nCurrentStatus == 2 ? QStringLiteral("ico_xz2")
                                                                       : QStringLiteral("ico_xz1"));
        if (!icon.isNull())
            p.drawImage(FrcFunction, icon);
    }
    const int textLeft = row ? box.right() + 1 + R(10, dpi) : 0;
    const int textWidth = (row ? width() - R(24, dpi) : width()) - textLeft;
    QFont nameFont = YaHeiFont(R(12, dpi));
    p.setFont(nameFont);
    const QFontMetrics nameMetrics(nameFont);
    const QFont lineFont = YaHeiFont(R(11, dpi));
    const QFontMetrics lineMetrics(lineFont);
    const int nameTop =
        row ? (height() - nameMetrics.height() - lineMetrics.height() - R(2, dpi)) / 2 : NameTop(dpi);
    const QRect nameRect(textLeft, nameTop, textWidth, nameMetrics.height() + (row ? 0 : R(4, dpi)));
    p.setPen(QColor(0xCC, 0xCC, 0xCC));
    p.drawText(nameRect, Qt::AlignLeft | Qt::AlignTop,
               nameMetrics.elidedText(FstrDisplayText, Qt::ElideRight, nameRect.width()));
    p.setFont(lineFont);
    strDisplayFileSize =
        strDisplayDate + QStringLiteral(" ") + strDisplayTime + QStringLiteral(" | ") + strDisPlayProjectTime;
    const QRect lineRect(textLeft, nameRect.bottom() + 1 + (row ? R(2, dpi) : 0), textWidth,
                         lineMetrics.height());
    p.setPen(QColor(0x6C, 0x6C, 0x6C));
    p.drawText(lineRect, Qt::AlignLeft | Qt::AlignTop,
               lineMetrics.elidedText(strDisplayFileSize, Qt::ElideRight, lineRect.width()));
}

void TImageHistory::paintEvent(QPaintEvent*) {
    if (m_bReDraw || m_card.isNull()) {
        DrawTile();
        m_bReDraw = false;
    }
    QPainter p(this);
    p.drawImage(0, 0, m_card);
}

void TImageHistory::enterEvent(QEnterEvent* event) {
    if (bCheck)
        return;
    RefreshHint();
    QWidget::enterEvent(event);
    setCursor(Qt::ArrowCursor);
    if (!FbSelected) {
        FState = TMouseState::msMouseOn;
        if (nCurrentStatus != 5)
            nCurrentStatus = 1;
    }
    ReDraw();
}

void TImageHistory::leaveEvent(QEvent* event) {
    if (bCheck)
        return;
    if (nCurrentStatus != 5)
        nCurrentStatus = 0;
    QWidget::leaveEvent(event);
    if (!FbSelected)
        FState = TMouseState::msNormal;
    ReDraw();
}

void TImageHistory::mousePressEvent(QMouseEvent* event) {
    FbIsMouseDown = true;
    if (bCheck) {
        nCurrentStatus = nCurrentStatus == 2 ? 3 : 2;
    } else if (!FrcFunction.isEmpty()) {
        if (FrcFunction.contains(event->position().toPoint())) {
            nCurrentStatus = 5;
            FrcFunctionX = FrcFunction.width() + x() + FrcFunction.left();
            FrcFunctionY = FrcFunction.height() + y() + FrcFunction.top();
        } else {
            nCurrentStatus = 1;
        }
    }
    ReDraw();
    QWidget::mousePressEvent(event);
}

void TImageHistory::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    if (bCheck)
        return;
    // Back under the cursor after a release outside: the icon shows again.
    const bool shown = nCurrentStatus != 0;
    if (nCurrentStatus != 5)
        nCurrentStatus = 1;
    const bool onIcon = FrcFunction.contains(event->position().toPoint());
    if (onIcon != ISMouseOnFunctionRC || !shown) {
        ISMouseOnFunctionRC = onIcon;
        ReDraw();
    }
}

void TImageHistory::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasDown = FbIsMouseDown;
    FbIsMouseDown = false;
    // Released over the card, the card keeps its look under the cursor (icon shown): clearing it
    // here took the highlight away from every card just clicked. Released elsewhere it ends.
    if (!bCheck && nCurrentStatus != 5) {
        nCurrentStatus = rect().contains(event->position().toPoint()) ? 1 : 0;
        ReDraw();
    }
    QWidget::mouseReleaseEvent(event);
    if (!wasDown || !rect().contains(event->position().toPoint()))
        return;
    emit clicked(this);
    if (!bCheck) {
        // A press hides every hint, and the card would show none again until the mouse moved and
        // rested: a click answers with the card's hint at once (its name; a double click opens).
        RefreshHint();
        // Where the pointer stands on the screen, as the window system said with the release: under
        // a window manager Qt's own idea of the page's place can still be its corner of the screen
        // (mapToGlobal put the hint at the card's place in the page, measured from the screen's top left).
        const QPoint at = event->position().toPoint();
        QCoreApplication::postEvent(this,
                                    new QHelpEvent(QEvent::ToolTip, at, event->globalPosition().toPoint()));
    }
}

void TImageHistory::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked(this);
}
