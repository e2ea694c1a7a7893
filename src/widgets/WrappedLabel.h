#pragma once
// TWrappedLabel: a label whose plain text wraps at word boundaries and, where one word alone is
// wider than the label (a long path), inside that word: no line runs past the right edge, where it
// would be cut off. The text itself stays as given; a rich text is left to QLabel.
#include <QLabel>
#include <QStringList>

class QTextLayout;

class TWrappedLabel : public QLabel {
public:
    using QLabel::QLabel;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    // The lines the text is shown in at width w, each as it stands in the text.
    QStringList wrappedLines(int w) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal layOut(QTextLayout& layout, int w) const;
};
