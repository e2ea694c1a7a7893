#pragma once
// The title bar's project name (lblProjectName): white while the pointer is over it, grey
// (RGB 0x9C, 0x9C, 0x9C) otherwise; a left press starts the rename. Installed on the label
// as an event filter; it never eats an event.
#include <QColor>
#include <QObject>
#include <functional>

class QLabel;
class QLineEdit;

namespace pj {

inline const QColor kProjectNameHover(0xFF, 0xFF, 0xFF);
inline const QColor kProjectNameNormal(0x9C, 0x9C, 0x9C);

class ProjectNameLook : public QObject {
public:
    // Paints label grey at once and follows the pointer; onPress runs on a left press.
    ProjectNameLook(QLabel* label, std::function<void()> onPress);

    static void paint(QLabel* label, const QColor& colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_label;
    std::function<void()> m_onPress;
};

// The rename box (edProjectName) commits on a left-button press anywhere outside it while it
// is visible, also where the press takes no focus (the title bar). An application-wide
// event filter that only looks; Enter and the focus leaving are the box's own signals.
class RenameBoxCommit : public QObject {
public:
    RenameBoxCommit(QLineEdit* box, std::function<void()> commit);
    ~RenameBoxCommit() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_box;
    std::function<void()> m_commit;
};

} // namespace pj
