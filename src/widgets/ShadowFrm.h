#pragma once
// TfrmShadow: the soft drop shadow behind a dialog, drawn from the nine-slice
// picture "shadow.png". It follows its owner: 12 pixels larger, 6 pixels up and
// left of it, shown and hidden with it, and gone with it. It is a translucent window of its
// own, so it shows only where the window system composites (WindowCompositing.h).
#include <QImage>
#include <QWidget>

class TfrmShadow : public QWidget {
    Q_OBJECT
public:
    explicit TfrmShadow(QWidget* owner);

    // Redraws the shadow at full strength.
    void RefreshShadow();
    // Builds the shadow picture at the window's size with a constant alpha of percent.
    void SetTransparent(int percent);
    // Places the shadow around the owner's current geometry.
    void FollowOwner();

    const QImage& shadowImage() const { return m_image; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QImage GetSameSizeFromPng() const;

    QWidget* m_owner;
    QImage m_image;
    int m_alpha = 255;
};
