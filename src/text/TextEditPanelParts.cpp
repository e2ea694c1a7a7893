/*
 * Scales design sizes to the display, loads skin pictures for image buttons and gives a line edit
 * its select-all click. The order matters for buttons: pictureButton sets the scaled size, and
 * setPictures then reads that size to load pictures that fit. A button resized later needs
 * setPictures again.
 */
#include "text/TextEditPanelParts.h"

#include "core/DpiScale.h"
#include "core/UIStructAndFunction.h"
#include "textctrl/TextRender.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QEvent>
#include <QLineEdit>

namespace tx::panel {
int s(int n) {
    return ScaleByDpi(n);
}

QPixmap skin(const QString& name, int w, int h) {
    QPixmap p;
    LoadScaledPicture(p, w, h, g_strImagesDir + name);
    return p;
}

// A button's normal, hover and press pictures from the skin folder.
void setPictures(TRdImageButton* b, const QString& normal, const QString& on, const QString& down) {
    const int w = b->width(), h = b->height();
    b->SetPicNormal(skin(normal, w, h));
    // A state that names the same file as the normal one reuses the picture just loaded instead of
    // reading it again.
    b->SetPicMouseOn(on == normal ? b->PicNormal() : skin(on, w, h));
    b->SetPicMouseDown(down == normal ? b->PicNormal() : skin(down, w, h));
    b->update();
}

TRdImageButton* pictureButton(QWidget* parent, const char* name, int w, int h) {
    auto* b = new TRdImageButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->resize(s(w), s(h));
    b->SetStretch(true);
    return b;
}

QString colourSheet(uint32_t c) {
    return QStringLiteral("background:%1;border:1px solid #3A3D46;").arg(textctrl::ColorFromRef(c).name());
}

const char* const kAlignNames[6] = {"btnAlignment_Left",       "btnAlignment_Center",
                                    "btnAlignment_Right",      "btnAlignmentVert_Top",
                                    "btnAlignmentVert_Center", "btnAlignmentVert_Bottom"};

namespace {

// Event filter on one line edit. Getting or losing the focus arms it, and the first mouse release
// after that selects all and disarms it.
class FirstClickSelectsAll : public QObject {
public:
    // The edit is also the parent, so it deletes the filter and SelectAllOnFirstClick needs to
    // keep no pointer.
    FirstClickSelectsAll(QLineEdit* edit, bool restore) : QObject(edit), m_edit(edit), m_restore(restore) {
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::FocusIn:
            m_remembered = m_edit->text();
            m_armed = true;
            break;
        case QEvent::MouseButtonRelease:
            // After the press has placed the caret: the click selects all, once.
            if (m_armed) {
                m_armed = false;
                m_edit->selectAll();
            }
            break;
        case QEvent::FocusOut:
            // Only a truly empty field is refilled; one that holds just spaces keeps them.
            if (m_restore && m_edit->text().isEmpty())
                m_edit->setText(m_remembered);
            m_armed = true;
            break;
        default:
            break;
        }
        // False passes the event on, so the edit still does its own focus and mouse work.
        return false;
    }

private:
    QLineEdit* m_edit;
    bool m_restore;
    bool m_armed = true;
    QString m_remembered;
};

} // namespace

void SelectAllOnFirstClick(QLineEdit* edit, bool restoreWhenEmpty) {
    new FirstClickSelectsAll(edit, restoreWhenEmpty);
}

} // namespace tx::panel
