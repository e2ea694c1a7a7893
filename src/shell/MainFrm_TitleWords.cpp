#include "shell/TitleWords.h"

#include "shell/MainFrm.h"

#include "player/PlayerPanel.h"
#include "shell/MainMenus.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>

namespace {

// The words' colours as the window design gives them (0x00BBGGRR): the plain word, the Export
// word while there is nothing to export, and the Export word under the pointer and after it.
constexpr unsigned kWordColour = 0xDADADA;
constexpr unsigned kExportDisabledColour = 0x444444;
constexpr unsigned kExportEnterColour = 0xE0A462;
constexpr unsigned kExportLeaveColour = 0xA29C95;

void setWordColour(QLabel* word, unsigned bgr) {
    word->setStyleSheet(QStringLiteral("color:%1;").arg(menus::ColourName(bgr)));
}

// Makes a label act as a title-bar word: press runs `press`, a release over it runs `click`, the
// pointer entering and leaving runs `hover`.
class TitleWord : public QObject {
public:
    TitleWord(QLabel* word, std::function<void()> press, std::function<void()> click,
              std::function<void(bool)> hover)
        : QObject(word), m_word(word), m_press(std::move(press)), m_click(std::move(click)),
          m_hover(std::move(hover)) {
        word->installEventFilter(this);
        word->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != m_word)
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton)
                return false;
            if (m_press)
                m_press();
            return true;
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton && m_click &&
                m_word->rect().contains(me->position().toPoint()))
                m_click();
            return m_click != nullptr;
        }
        case QEvent::Enter:
            if (m_hover)
                m_hover(true);
            return false;
        case QEvent::Leave:
            if (m_hover)
                m_hover(false);
            return false;
        default:
            return false;
        }
    }

private:
    QLabel* m_word;
    std::function<void()> m_press, m_click;
    std::function<void(bool)> m_hover;
};

// Follows the export button's enabled state into the Export word's colour.
class ExportStateWatch : public QObject {
public:
    ExportStateWatch(QPushButton* button, std::function<void()> changed)
        : QObject(button), m_button(button), m_changed(std::move(changed)) {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == m_button && e->type() == QEvent::EnabledChange)
            m_changed();
        return false;
    }

private:
    QPushButton* m_button;
    std::function<void()> m_changed;
};

} // namespace

void CreateTitleWords(TfrmMain* w) {
    // A menu opens with its top-left corner at the word's bottom-left corner.
    auto opener = [](QLabel* word, QMenu* menu) {
        return [word, menu] {
            if (menu)
                menu->popup(word->mapToGlobal(QPoint(0, word->height())));
        };
    };
    menus::MainMenus* bar = w->mainMenus();
    new TitleWord(w->lblMenu_Edit, opener(w->lblMenu_Edit, bar->menu(menus::MenuId::Edit)), nullptr, nullptr);
    new TitleWord(w->lblMenu_View, opener(w->lblMenu_View, w->m_playerPanel->popView()), nullptr, nullptr);
    new TitleWord(w->lblMenu_Help, opener(w->lblMenu_Help, bar->menu(menus::MenuId::Help)), nullptr, nullptr);
    // Export (lblMenu_ExportClick and its pointer colours): only while the export button is enabled.
    QPushButton* button = w->btnExport;
    QLabel* word = w->lblMenu_Export;
    new TitleWord(
        word, nullptr,
        [w, button, word] {
            if (button->isEnabled())
                w->btnExportClick(word);
        },
        [button, word](bool inside) {
            if (button->isEnabled())
                setWordColour(word, inside ? kExportEnterColour : kExportLeaveColour);
        });
    auto showState = [button, word] {
        setWordColour(word, button->isEnabled() ? kWordColour : kExportDisabledColour);
    };
    new ExportStateWatch(button, showState);
    showState();
}
