#pragma once
// The material change window: a modal window with its own engine preview of one clip, a play bar,
// and an editing panel that replaces the player while the preview is paused, showing the current
// frame as a still picture under the region rectangles. Modes: crop and scale (one crop rectangle,
// keep aspect, Reset) and mosaic (mosaic and logo-removal lists, Add, Delete). The window does not
// change the clip: the command reads the result after it closed (OK in mosaic mode hands the lists
// back through MosaicResult).
//
// Threads: GUI thread only; the preview reports the end of play on it.
#include "clipedit/MaterialChangeRules.h"
#include "clipedit/MosaicLists.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class TImageVideo;

namespace eb {
class PreviewFacade;
}

namespace ce {

class RegionRectWidget;
class TSelectCrop;
class TShapeCrop;

class TfrmMaterialChange : public QDialog {
    Q_OBJECT
public:
    // text: the language file's "frmMain" section (empty when there is none); thumbnail: a picture
    // of a file at a source time and size.
    struct Hooks {
        std::function<QString(const QString&)> text;
        std::function<QImage(const QString&, int64_t, int, int)> thumbnail;
    };
    TfrmMaterialChange(QWidget* owner, Hooks hooks);
    ~TfrmMaterialChange() override;

    // The mode is recorded and the buttons arranged in every case; the title comes from the
    // language file when there is one.
    void SetFormType(MaterialChangeMode mode);
    MaterialChangeMode FormType() const { return m_mode; }
    // Builds the preview of the item; seek: the timeline play-head (inside the item).
    void SetMaterialToPlayer(TImageVideo* item, int64_t seek);

    bool m_bRet = false; // closed with OK
    // Crop and scale: the rectangle in crop space and the keep-aspect state.
    SLIDE_RECT GetScaleRcPos() const;
    bool KeepAspect() const;
    // The crop (or zoom) rectangle and the keep-aspect state into an edit record (bEdit set).
    void GetVideoCropInfo(TVideoEditInfo* pEditInfo) const;
    // Mosaic: the rectangle lists in crop space, each as the window shows it: cut to the clip's
    // crop (a rectangle wholly outside the crop, which the window cannot show, is kept as stored).
    void GetMosaicDelogoInfo(QList<SLIDE_RECT>& mosaics, QList<SLIDE_RECT>& delogos) const;

    // --- controls and state (tests and the keyboard handler reach them)
    TSelectCrop* selectCrop() const { return m_SelectCrop; }
    QWidget* editingPanel() const { return m_pnVideoCropBK; }
    QWidget* player() const { return m_player; }
    QList<TShapeCrop*> shapes(MosaicLists::List l) const;
    TShapeCrop* selectedShape() const;
    int PreviewStatus() const { return m_nPreviewStatus; } // 0 stopped, 1 playing, 2 paused
    int64_t PreviewTime() const { return m_nPreviewTime; }
    int64_t PreviewTotalTime() const { return m_nPreviewTotalTime; }
    QImage StillPicture() const { return m_still; }

    void btnVideoPlayClick();
    void btnVideoPauseClick();
    void btnAddMosaicClick() { addShape(MosaicLists::List::Mosaic); }
    void btnAddDelogoClick() { addShape(MosaicLists::List::Delogo); }
    void btnDeleteClick();
    void btnResetClick();
    void imgKeepAspectClick();
    void btnYesClick();
    void btnFrmCloseClick();
    // Seeks the preview to a time (the play bar's click).
    void SeekPreview(int64_t time);
    // The play bar's thumb (btnPlaySlip): pressed, moved and released at x of the thumb.
    QWidget* playThumb() const { return m_btnPlaySlip; }
    void btnPlaySlipMouseDown(int x);
    void btnPlaySlipMouseMove(int x);
    void btnPlaySlipMouseUp();
    bool ThumbDragging() const { return m_bMouseDown; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildControls();
    void buildPreview();
    void freePreview();
    void applyEditToPreview();
    void layoutEditFrame();
    void refreshSnapshot();
    void setPlayProgress(int64_t t);
    void placeThumb();
    void showEditingPanel(bool show);
    void refreshDeleteEnabled();
    void loadShapes(MosaicLists::List l, const QList<SLIDE_RECT>& stored);
    TShapeCrop* makeShape(MosaicLists::List l, int id);
    void addShape(MosaicLists::List l);
    void selectShape(MosaicLists::List l, int id);
    void syncSelection();
    void MaterialChangePlayFinish();

    Hooks m_hooks;
    MaterialChangeMode m_mode = MaterialChangeMode::Crop;
    TImageVideo* m_item = nullptr;
    int64_t m_seek = 0;

    QLabel* m_lblTitle = nullptr;
    QWidget* m_player = nullptr; // the preview draws into it
    QWidget* m_sbVideoCrop = nullptr;
    QWidget* m_pnVideoCropBK = nullptr;
    QLabel* m_imgVideoCropBK = nullptr;
    TSelectCrop* m_SelectCrop = nullptr;
    QWidget* m_bar = nullptr;
    QWidget* m_barFill = nullptr;
    QLabel *m_lblNowTime = nullptr, *m_lblEndTime = nullptr;
    QPushButton *m_btnPlay = nullptr, *m_btnPause = nullptr, *m_btnYes = nullptr, *m_btnCancel = nullptr;
    QPushButton *m_btnReset = nullptr, *m_btnAddMosaic = nullptr, *m_btnAddDelogo = nullptr;
    QPushButton *m_btnDelete = nullptr, *m_btnClose = nullptr;
    QCheckBox* m_chkKeepAspect = nullptr;
    QTimer* m_playTimer = nullptr;
    QWidget* m_btnPlaySlip = nullptr;
    QTimer* m_seekTimer = nullptr; // VideoSeek: the engine follows a thumb drag every 200 ms
    bool m_bMouseDown = false;     // the thumb is being dragged
    int m_MouseDownX = 0;

    eb::PreviewFacade* m_preview = nullptr; // the window's own engine preview of the clip
    int64_t m_nPreviewTotalTime = 0, m_nPreviewTime = 0;
    int64_t m_nDragSeekTime = -1; // the thumb drag's latest seek (-1: none yet)
    int m_nPreviewStatus = 0;
    QImage m_still;

    MosaicLists m_lists;
    struct Shape {
        TShapeCrop* widget = nullptr;
    };
    QHash<int, Shape> m_shapes;
};

} // namespace ce
