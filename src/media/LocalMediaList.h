#pragma once
// The media library's local media list, seen from its main header.
//
// Owns: the tiles of the imported files (g_ListLocalMaterial here: TLocalMediaList::tiles(),
// windowless TImageEx objects painted by this grid), the multi-selection, the media list file
// "MateriaList.json" (read by a worker at start-up, written after every import and removal),
// and the import dialog TfrmLoadFile with its worker TThreadLoadFiles.
//
// Entry points (GUI thread): ImportFiles / ImportFolder (the File menu and the library's import
// button), popAdd_FilesClick / popAdd_FolderClick / popAdd_SubtitleClick (with the open
// dialogs), HandleDropFiles (files and folders dropped anywhere on the main window), a click on
// the empty-list picture and a double click on the empty list.
//
// Hands out: addToTimelineRequested (double click or the add icon of a tile, the context
// menu); the single-material preview's requests: previewRequested (load the tile, paused: a
// left click's release, a right click before its menu, the end of an import),
// previewPlayRequested (500 ms after that click: play when paused) and previewCloseRequested
// (a release that asks for no preview, the previewed tile removed); projectDropped (a dropped
// ".pve"), convertRequested (the user chose the conversion tool for failed files), and tile
// drags.
//
// Tile drags carry kMediaTilesMimeType: the UTF-8 JSON text {"MaterialList":[...]} whose
// elements are the records of the dragged tiles in list order, with the keys of the media list
// file ("FilePath", "IsImage", "IsAudio", "IsSubtitle", "HasAudioTrack", "VideoAspect",
// "Volume", "StartTime", "EndTime", "TotalTime", "FileSize", "Zoom", "Width", "Height",
// "FrameRate", "VideoRate", "Cover"). Subtitle tiles are not dragged.
#include "media/ImageEx.h"
#include "media/MediaGridRules.h"
#include "media/ThreadLoadFiles.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <functional>

class QComboBox;
class QLabel;
class QMimeData;
class QToolButton;
class QMenu;
class QAction;
class TfrmLoadFile;
class ThreadMaterialList;

inline constexpr char kMediaTilesMimeType[] = "application/x-vantelo-media-tiles";
QByteArray EncodeMediaTilesMime(const QList<TAddVideoInfo>& records);
QList<TAddVideoInfo> DecodeMediaTilesMime(const QByteArray& payload);

class TLocalMediaList : public QAbstractScrollArea, public TLoadFilesSink {
    Q_OBJECT
public:
    explicit TLocalMediaList(QWidget* parent = nullptr);
    ~TLocalMediaList() override;

    // Where the list file, the thumbnails and rotated copies go (default: the configuration
    // folder). Set before StartLoadMaterialList.
    void SetConfigDir(const QString& dir);
    QString ListFile() const;

    // ---- the list (g_ListLocalMaterial) and its file
    const QList<TImageEx*>& tiles() const { return m_tiles; }
    TImageEx* AddMaterialTile(const TAddVideoInfo& info, const QImage& picture, bool bInsertFirst);
    void LayoutMaterialTiles();
    void FilterMaterialTiles(int nType);
    // The type filter combo (all, video, audio, picture, subtitle): choosing an item filters
    // the list; cmbVideoTypeChange only copies the chosen text into its label.
    QComboBox* TypeCombo() const { return cmbVideoType; }
    void cmbVideoTypeSelect(int index);
    void cmbVideoTypeChange();
    void btnVideoTypeClick();
    // Back to "all" in the combo and the labels (end of an import, a project closed).
    void ResetTypeFilter();
    // Captions of the combo items, the labels and the menu from the current language file.
    void LoadLang();
    TImageEx* FindMaterialTileByPath(const QString& path) const;
    void RemoveMaterialTile(TImageEx* tile);
    void FreeTileList();
    // Writes the list file (deferred while the list is still loading). False when it failed.
    bool SaveMaterialList();
    // A file that another process (an "/addfile" run) put at the top of the list file: it becomes
    // the first tile unless it has one, and the list is written with it. False when the file
    // cannot be used.
    bool MergeAddedFile(const QString& path);
    void StartLoadMaterialList();
    bool IsLoading() const;
    // Blocks until the loader has ended and its tiles are in (start-up ordering, tests).
    void WaitForLoad();
    md::MaterialCounts RefreshLocalMaterialCount();
    QString LoadProblem() const { return m_strLoadProblem; }

    // ---- selection
    const QList<TImageEx*>& multiSelected() const { return m_multi; }
    TImageEx* SelectMeterial() const { return m_select; }
    void AddMulitVideoSelected(TImageEx* img);
    void ClearMulitVideoSelected(TImageEx* imgIngore);
    // No tile stays selected or chosen for a preview: the multi-selection and the last clicked
    // tile are cleared (the player panel went back to the timeline's player).
    void ClearSelectMeterial();
    void SelectedAllMeterial();
    QList<TImageEx*> GetSelectVideoList(bool bIncludeSubtitle) const;
    TImageEx* TileAt(QPoint viewportPos) const;
    QRect TileViewportRect(const TImageEx* tile) const;
    // The hint of a viewport point: the add button's, the tile's, or none beside the tiles.
    QString HintAt(QPoint viewportPos) const;

    // ---- import (one at a time; returns when it has ended)
    void ImportFiles(const QStringList& files, bool bPlay = true);
    void ImportFolder(const QString& folder);
    // Imports files without the import window or a preview at the end (a finished recording); the
    // window keeps handling events meanwhile. Skipped, and false, while another import runs.
    bool ImportFilesQuietly(const QStringList& files);
    void HandleDropFiles(const QStringList& paths);
    void popAdd_FilesClick();
    void popAdd_FolderClick();
    void popAdd_SubtitleClick();
    TfrmLoadFile* LoadFileForm() const { return frmLoadFile; }
    // The release of a press on a tile (also run for the last imported tile): preview it when
    // the press asked for it, else close the preview; without Ctrl and Shift it becomes the
    // only selected tile.
    void MateriaFileMouseUp(TImageEx* tile, Qt::KeyboardModifiers modifiers);

    // ---- context menu commands (act on the last clicked tile or the multi-selection)
    QMenu* PopupMenu() const { return popMaterialOption; }
    void PreparePopup(bool bMissingFile, bool bMulti);
    void popMaterialOption_AddToTimeLineClick();
    void popMaterialOption_PreviewClick();
    void popMaterialOption_InfoClick();
    void popMaterialOption_OpenDirClick();
    void popMaterialOption_RemoveClick();

    // ---- TLoadFilesSink (the import worker, GUI thread)
    void ReportProgress(int nPercent, const QString& strFile) override;
    void SelectExistingTile(const QString& strPath) override;
    void AddFileTile(const TAddVideoInfo& info, const QImage& picture) override;
    bool FinishImport(const QStringList& failedFiles, const QHash<QString, QString>& reasons,
                      const QString& lastPath, bool bPlay) override;

    // The failure dialog is shown modally unless a test takes the list instead.
    void SetFailureListHandler(std::function<bool(const QStringList&)> handler) {
        m_failureHandler = std::move(handler);
    }
    // Adds what a drop target of the program reads to a tile drag's data (the timeline's own
    // format), beside this list's record format.
    void SetDragDataHandler(std::function<void(QMimeData*, const QList<TAddVideoInfo>&)> handler) {
        m_dragDataHandler = std::move(handler);
    }
    // The data a drag of this tile carries (with the selection, or alone for a subtitle file).
    QMimeData* TileDragData(TImageEx* tile);

signals:
    // Add these records to the timeline: nAddPos -1 at the automatic place, 0 one after
    // another (several tiles).
    void addToTimelineRequested(const QList<TAddVideoInfo>& records, int nAddPos);
    // bReload false: the tile is the one the preview showed last (the receiver reloads anyway
    // when its engine is gone).
    void previewRequested(const TAddVideoInfo& record, bool bReload);
    void previewPlayRequested();
    void previewCloseRequested();
    void projectDropped(const QString& path);
    void convertRequested(const QString& listFile);
    void countsChanged(const md::MaterialCounts& counts);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ThreadMaterialList;
    void appendLoadedTile(const TAddVideoInfo& info, const QImage& picture);
    void loadFinished(int status, const QString& problem);
    void importPaths(const QStringList& files, bool bFolder, const QString& folder, bool bPlay,
                     bool bOfferConvert = true);
    void importWaitingFiles();
    void tilePress(TImageEx* tile, QMouseEvent* e);
    void tileRelease(TImageEx* tile, QMouseEvent* e);
    void startTileDrag(TImageEx* tile);
    QList<TImageEx*> draggedTiles(TImageEx* tile);
    void openPopup(QPoint globalPos, bool bMissingFile, bool bMulti);
    void previewTile(TImageEx* tile, bool bReload);
    void TimerDblClickTimer();
    void layoutTypeCombo();
    void setHoverTile(TImageEx* tile);
    void updateScrollRange();
    QRect addTipRect() const;
    void layoutTypeLabels();
    void selectTypeLabel(int index);
    int tileWidth() const;
    int tileHeight() const;
    double factor() const;

    QList<TImageEx*> m_tiles;
    QList<TImageEx*> m_multi;
    TImageEx* m_select = nullptr;
    TImageEx* m_lastSelect = nullptr;
    TImageEx* m_hover = nullptr;
    TImageEx* m_pressed = nullptr;
    TImageEx* m_lastAdd = nullptr;
    int m_nFilterType = 0;
    QString m_strConfigDir;
    QString m_strLoadProblem;
    ThreadMaterialList* m_loader = nullptr;
    bool m_bSavePending = false;
    // Tile press and drag.
    bool m_bMouseDown = false;
    QPoint m_ptMouseDown;
    // Rubber band.
    bool m_bMouseDownVideoList = false;
    bool m_bMouseDblVideoList = false;
    bool m_bIsMouseDownMove = false;
    QRect m_band;
    TfrmLoadFile* frmLoadFile = nullptr;
    QMenu* popMaterialOption = nullptr;
    QAction *popMaterialOption_AddToTimeLine, *popMaterialOption_Preview, *popMaterialOption_Remove,
        *popMaterialOption_OpenDir, *popMaterialOption_Info;
    QWidget* pnTypeStrip = nullptr;
    // The combo filter: its label and arrow button cover the combo, whose list they open.
    QWidget* pnVideoType = nullptr;
    QComboBox* cmbVideoType = nullptr;
    QLabel* lblVideoType = nullptr;
    QToolButton* btnVideoType = nullptr;
    QLabel *lblVideoType_All, *lblVideoType_Video, *lblVideoType_Audio, *lblVideoType_Image;
    std::function<bool(const QStringList&)> m_failureHandler;
    // Files asked for while an import ran (another run's hand-overs arrive during its dialogs):
    // imported when it ends, never dropped.
    QStringList m_filesWaiting;
    std::function<void(QMimeData*, const QList<TAddVideoInfo>&)> m_dragDataHandler;
};
