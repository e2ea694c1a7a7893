#pragma once
// The region rectangle controls of the material change window, painted with QPainter over the
// editing panel's still picture: TSelectCrop (the crop or zoom rectangle) and TShapeCrop (a mosaic
// or logo-removal rectangle). Their geometry and drag rules live in RegionRect.
#include "clipedit/RegionRect.h"

#include <QPoint>
#include <QWidget>

namespace ce {

class RegionRectWidget : public QWidget {
    Q_OBJECT
public:
    RegionRectWidget(RegionRect::Kind kind, QWidget* parent);

    // The rectangle as fractions of the parent panel (the kept one while hidden).
    SLIDE_RECT rcPos() const;
    void setRcPos(const SLIDE_RECT& r);
    float fRatio() const { return m_rect.ratio(); }
    void setfRatio(float ratio);
    bool Selected() const { return m_selected; }
    void setSelected(bool selected);
    bool bMouseDown() const { return m_rect.dragging(); }
    // A hidden control reports this rectangle (FrcMosaic).
    void keepHidden(const SLIDE_RECT& kept);
    const RegionRect& geometryRules() const { return m_rect; }

signals:
    void pressed(ce::RegionRectWidget* self); // OnMouseDown: the window selects it

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

    void syncFromParent(); // parent size into the rules
    void applyBounds();    // the rules' bounds onto the widget

    RegionRect m_rect;
    bool m_selected = false;
    QPoint m_pressGlobal;
};

class TSelectCrop : public RegionRectWidget {
    Q_OBJECT
public:
    explicit TSelectCrop(QWidget* parent) : RegionRectWidget(RegionRect::Kind::Select, parent) {}

protected:
    void paintEvent(QPaintEvent* e) override;
};

class TShapeCrop : public RegionRectWidget {
    Q_OBJECT
public:
    explicit TShapeCrop(QWidget* parent) : RegionRectWidget(RegionRect::Kind::Shape, parent) {}

protected:
    // The panel's still picture shows through the control, tinted.
    void paintEvent(QPaintEvent* e) override;
};

} // namespace ce
