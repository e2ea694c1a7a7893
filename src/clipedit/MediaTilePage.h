#pragma once
// The blend and mask tabs of the clip property panel (pnEdit_Video_TabBlend, pnEdit_Video_TabMask):
// a grid of tiles from the lists under the program's Images folder. A tile click sends its choice
// to the edited item's media at once; the panel's OK stores it in the item's record, Cancel puts
// the stored one back.
#include "clipedit/MediaTileLists.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

namespace ce {

class ClipEditSession;

// One tile: its picture over its caption, an edge while the mouse is over it or it is selected.
class MediaTile : public QWidget {
    Q_OBJECT
public:
    MediaTile(const MediaTileEntry& entry, QWidget* parent);
    const MediaTileEntry& entry() const { return m_entry; }
    // The material the tile stands for: the blend picture, or the mask picture.
    QString materialPath() const { return m_entry.mask.isEmpty() ? m_entry.picture : m_entry.mask; }
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool on);

    static constexpr int kWidth = 94, kHeight = 96, kCaptionStrip = 26;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    MediaTileEntry m_entry;
    QPixmap m_picture;
    QString m_caption;
    bool m_selected = false;
    bool m_hover = false;
};

class MediaTilePage : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Blend, Mask };
    MediaTilePage(Kind kind, QWidget* parent, ClipEditSession& session);

    // LoadMediaBlendList / LoadMediaMaskList: the tiles of "<folder>Setting.ini" (once per folder).
    void LoadList(const QString& folder);
    // RefreshMediaBlendListLang / RefreshMediaMaskListLang: each tile's caption from the language
    // file's MediaBlend or MediaMask section, or its base name.
    void RefreshListLang();
    // ReposMediaBlendTiles / ReposMediaMaskTiles for a page width; the page takes the grid's height.
    void ReposTiles(int width);

    // The panel opened: the stored choice is shown selected, nothing is sent.
    void fill();
    // The panel closed: no tile stays selected.
    void clearSelection();
    // The panel's Reset on this tab: the blend of code 0 (normal), or the first mask tile (the
    // "none" tile, which takes any mask away), chosen and sent to the edited item.
    void resetPage();

    // FindMediaBlendTileByIndex: the tile of a blend code, nullptr when none.
    MediaTile* FindMediaBlendTileByIndex(int code) const;
    // FindMediaMaskTileByPath: the first tile whose mask picture is path (any case); nullptr when
    // the file does not exist or no tile has it.
    MediaTile* FindMediaMaskTileByPath(const QString& path) const;

    const QList<MediaTile*>& tiles() const { return m_tiles; }
    MediaTile* selected() const { return m_selected; }

protected:
    void changeEvent(QEvent* event) override; // a language change: the tiles' names read again

private:
    void tileClicked(MediaTile* tile);

    Kind m_kind;
    ClipEditSession& m_session;
    QString m_folder;
    QWidget* m_box = nullptr; // sbBlend / sbMediaMask
    QList<MediaTile*> m_tiles;
    MediaTile* m_selected = nullptr; // g_SelectMediaBlend / g_SelectMediaMask
    bool m_filling = false;
};

} // namespace ce
