#pragma once
// One tile of the text effect list: its picture over its caption, framed when hovered or selected.
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

namespace tx {

class TTextEffectTile : public QWidget {
public:
    TTextEffectTile(QWidget* parent, int index, const QPixmap& picture, const QString& caption);
    int index() const { return m_index; }
    void setSelected(bool on);
    bool selected() const { return m_selected; }
    void setCaption(const QString& c);
    QString caption() const { return m_caption; }
    std::function<void(int)> onPress, onDouble;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    int m_index;
    QPixmap m_picture;
    QString m_caption;
    bool m_selected = false, m_hover = false;
};

} // namespace tx
