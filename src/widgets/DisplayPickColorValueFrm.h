#pragma once
// The colour picker's small read-out: RGB and HSL of the colour under the pointer.
#include <QWidget>

class QLabel;

class TfrmDisplayPickColorValue : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDisplayPickColorValue(QWidget* parent = nullptr);

    // Shows both texts at once, also in the middle of a pointer move.
    void SetRGBandHSL(const QString& strRGB, const QString& strHSL);

    QLabel* lblRGB = nullptr;
    QLabel* lblHSL = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};
