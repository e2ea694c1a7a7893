#include "widgets/ShadowFrm.h"

#include "core/OverlayGeometry.h"
#include "widgets/FormSupport.h"
#include "widgets/WindowCompositing.h"

#include <QEvent>
#include <QPainter>

TfrmShadow::TfrmShadow(QWidget* owner)
    // A window of the owner's own owner, so it can stay behind the dialog it shades.
    : QWidget(owner ? owner->parentWidget() : nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                                           Qt::WindowDoesNotAcceptFocus |
                                                           Qt::WindowTransparentForInput),
      m_owner(owner) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (m_owner) {
        m_owner->installEventFilter(this);
        connect(m_owner, &QObject::destroyed, this, [this] {
            m_owner = nullptr;
            deleteLater();
        });
        FollowOwner();
    }
}

void TfrmShadow::FollowOwner() {
    if (!m_owner)
        return;
    setGeometry(m_owner->x() - 6, m_owner->y() - 6, m_owner->width() + 12, m_owner->height() + 12);
}

bool TfrmShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_owner) {
        switch (event->type()) {
        case QEvent::Move:
            // No event processing here: a dialog moves while exec() shows it, and a timer or a
            // queued call run at that moment could close it before exec() starts waiting.
            FollowOwner();
            break;
        case QEvent::Resize:
            FollowOwner();
            break;
        case QEvent::Show:
            // Without a compositor the transparent pixels would show black: no shadow then.
            if (!WindowSystemComposites())
                break;
            FollowOwner();
            show();
            m_owner->raise();
            break;
        case QEvent::Hide:
            hide();
            break;
        default:
            break;
        }
    }
    return false;
}

QImage TfrmShadow::GetSameSizeFromPng() const {
    QImage out(size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const QImage picture = SkinImage(QStringLiteral("shadow.png"));
    if (picture.isNull())
        return out;
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PictureSlice& slice : ShadowSlices(picture.size(), size()))
        p.drawImage(slice.target, picture, slice.source);
    return out;
}

void TfrmShadow::SetTransparent(int percent) {
    m_alpha = ShadowAlpha(percent);
    m_image = GetSameSizeFromPng();
    update();
}

void TfrmShadow::RefreshShadow() {
    SetTransparent(100);
}

void TfrmShadow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RefreshShadow();
}

void TfrmShadow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RefreshShadow();
}

void TfrmShadow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(m_alpha / 255.0);
    p.drawImage(0, 0, m_image);
}
