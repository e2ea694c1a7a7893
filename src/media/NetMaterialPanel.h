#pragma once
// The library panel of one online kind (text, filters, overlays, transitions, stickers, music and
// sound effects, video effects): a row of category labels ("All", "Favorites", the server's
// categories) above a grid of material tiles. It shows what the catalogue state
// (TNetMaterialLoaders) holds and follows its signals; it owns only the widgets.
//
// A tile that is not on disk shows a download box: a press on it starts the download, which runs
// on its own thread while the tile shows its progress, and a press on the running download
// cancels it; once the material is on disk a click is played on its tile. The heart at the
// tile's top left adds it to or removes it from the kind's favourites. A click on an available
// tile asks for its preview (tileClicked), a double click or its add icon for the timeline
// (addRequested), and it can be dragged (the drag's data comes from the drag data handler).
//
// Threads: GUI thread only.
#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QMimeData;
class QPushButton;
class QTimer;
class TImageEx;
class TNetMaterialLoaders;
class TNetTileGrid;

class TNetMaterialPanel : public QWidget {
    Q_OBJECT
public:
    TNetMaterialPanel(TNetMaterialLoaders* loaders, int kind, QWidget* parent = nullptr);
    ~TNetMaterialPanel() override;

    int Kind() const { return m_nKind; }
    // Music (kind 4): "cloud_music" or "audio", switched by the two sub-tab buttons.
    QString AudioType() const { return m_strAudioType; }
    void btnMusicClick(bool bSoundEffect);
    QPushButton* MusicButton() const { return btnMusic; }
    QPushButton* SoundEffectButton() const { return btnSoundEffect; }
    // Buttons laid out after the last category label (random transitions, new subtitle).
    void SetHeaderButtons(const QList<QWidget*>& buttons);

    // Labels and tiles laid out again from the catalogue state.
    void ReposCategoryLabels();
    void ReposTiles();
    // A category label's click: the label takes the selected look, the grid shows the category.
    // Ignored while the kind loads and for the label already selected.
    void SelectCategory(const QString& category);
    QString SelectedCategory() const;
    QList<QLabel*> CategoryLabels() const { return m_labels; }
    QLabel* CategoryLabel(const QString& category) const;

    // The grid, the tiles shown in order (indexes of the kind's list) and their places.
    QAbstractScrollArea* Grid() const;
    QList<int> ShownTiles() const;
    TImageEx* TileObject(int index) const;
    QRect TileRect(int index) const;        // viewport coordinates
    QRect DownloadBoxRect(int index) const; // viewport coordinates; empty when available
    QRect HeartRect(int index) const;       // viewport coordinates
    QRect AddIconRect(int index) const;     // viewport coordinates
    void SetDragDataHandler(std::function<void(QMimeData*, int kind, int index)> handler);
    std::function<void(QMimeData*, int, int)> DragDataHandler() const { return m_dragData; }

    // The current language's names of tiles and labels (after a language change; the labels'
    // texts come from the catalogue state, renamed first).
    void RefreshNames();
    // The grid's download animation runs while a shown tile downloads.
    void StartDownloadAnimation();
    void StopDownloadAnimation();
    // The end of a tile's download: a fresh material gets a played click (tileClicked) unless
    // the catalogue state holds such clicks back.
    void DownloadFinish(int kind, int index, bool bAvailable);
    // The line over an empty grid saying why it is empty once the kind has loaded: no catalogue
    // server is configured, the server did not answer, or it has nothing of the kind
    // (TNetMaterialLoaders::EmptyKindNoteKey).
    QLabel* NoCatalogueNote() const { return m_noCatalogue; }
    // Shows or hides that line, its text read in the current language.
    void updateNoCatalogueNote();
    // The line under the tiles saying that the catalogue server is being asked (shown while the
    // kind shows its cached tiles and the server has not answered).
    QLabel* AskingNote() const { return m_askingNote; }
    void updateAskingNote();
    // Frees the tile objects and labels (the catalogue state was freed).
    void FreeAll();

signals:
    void tileClicked(int kind, int index);
    void addRequested(int kind, int index);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TNetTileGrid;
    void tileAdded(int kind, int index);
    void syncTile(int index);
    void rebuildLabels();
    QString labelAudioType() const;
    void styleLabel(QLabel* label, bool hover);
    bool namesEveryTile(QLabel* label) const;
    void downloadStateChanged(int kind, int index);
    bool anyShownDownloading() const;

    TNetMaterialLoaders* m_loaders;
    const int m_nKind;
    QString m_strAudioType;
    QList<QLabel*> m_labels;
    QList<QWidget*> m_headerButtons;
    QPushButton *btnMusic = nullptr, *btnSoundEffect = nullptr;
    TNetTileGrid* m_grid = nullptr;
    QList<TImageEx*> m_tiles; // parallel to the kind's tile list
    QTimer* m_animation = nullptr;
    QLabel* m_noCatalogue = nullptr;
    QLabel* m_askingNote = nullptr;
    std::function<void(QMimeData*, int, int)> m_dragData;
};
