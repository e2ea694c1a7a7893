#pragma once
// The subtitle panel (pnAddNewSubtitle): the "edit" tab with the subtitle list and the buttons
// that insert a subtitle, load a subtitle file and export the subtitles; the "style" tab with
// the position fields of the current subtitle's centre, the style tiles (presets and the user's
// own, which carry a close box), "save as preset" and "apply to all". The panel only shows and
// asks: the main window does the work through its signals.
#include "text/SubtitleList.h"

#include <QWidget>
#include <functional>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

struct SubtitleStyleTile {
    QString file, picture, name;
    bool user = false;
};

class TSubtitlePanel : public QWidget {
    Q_OBJECT
public:
    // text: the language text of a key of the main window's section (empty: the default).
    explicit TSubtitlePanel(QWidget* parent, std::function<QString(const QString&, const QString&)> text);

    TSubtitleList* List() const { return m_list; }
    void ShowEditTab();
    void ShowStyleTab();
    bool IsStyleTab() const;

    // Position fields: the centre in player pixels; the hints keep the last accepted values.
    void SetPosition(int x, int y);
    QPoint Position() const; // the fields read as numbers (a bad text gives the last value)
    QLineEdit* PosX() const { return m_edX; }
    QLineEdit* PosY() const { return m_edY; }

    void SetStyleTiles(const QList<SubtitleStyleTile>& tiles);
    const QList<SubtitleStyleTile>& StyleTiles() const { return m_tiles; }
    int SelectedStyle() const { return m_selectedStyle; }
    void SelectStyle(int index);
    // Enabled when the current subtitle's track holds more than one subtitle.
    void SetApplyToAllEnabled(bool enabled);
    QPushButton* ApplyToAllButton() const { return m_btnApplyAll; }

signals:
    void insertRequested();
    void loadFileRequested();
    void exportRequested();
    void closeRequested();
    void positionEdited(QPoint centre);
    void resetPositionRequested();
    void styleTileClicked(int index);
    void deleteUserStyleRequested(int index);
    void saveStyleRequested();
    void applyToAllRequested();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Builds the two tabs' controls and their layout, once, at creation.
    void InitNewSubtitleUIPosition();
    QPushButton* button(const char* name, const QString& caption);
    void applyField(QLineEdit* field);

    std::function<QString(const QString&, const QString&)> m_text;
    TSubtitleList* m_list = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPushButton *m_tabEdit = nullptr, *m_tabStyle = nullptr, *m_btnApplyAll = nullptr;
    QLineEdit *m_edX = nullptr, *m_edY = nullptr;
    QListWidget* m_styles = nullptr;
    QList<SubtitleStyleTile> m_tiles;
    int m_selectedStyle = -1;
};
