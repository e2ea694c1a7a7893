#pragma once
// The property panel's clip editing inside pnEdit: the tab strip (pnEdit_SorterView), the clip
// panel (pnEdit_Video with the scroll box sbEditVideo and its pages), the panel of filters,
// overlays, video effects and transitions (pnEdit_OtherMaterial) and the no-settings view. It
// opens for the selected item (popOption_EditClick), fills from and stores into its edit record,
// and ends with OK (btnCloseEdit), Cancel or a close requested by another command (CloseEdit).
#include "clipedit/ClipEditSession.h"
#include "clipedit/EditTabs.h"
#include "core/UIStructAndFunction.h"

#include <QMap>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;
class QTimer;
class TImageVideo;
class TNewDateTime;
class TRdImageButton;
namespace tl {
class TimelineEditor;
}

namespace ce {

class ChromaKeyPage;
class KeyFramePage;
class MediaAnimationPage;
class MediaTilePage;
class OtherMaterialRows;
class SliderRow;
class VideoPageRows;
class AudioPageRows;
class PipScaleRows;

class TClipEditPanel : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QString(const QString& key)> text;    // language text, section "frmMain"
        std::function<tl::TimelineEditor*()> editor;        // the timeline's editor (undo steps)
        std::function<void(bool editing)> editStateChanged; // pnEdit shows the panel or the project
        std::function<QSize()> playerSize;                  // the timeline player (keyframe offsets)
        std::function<void(QPoint, TColor)> showPalette;    // the chroma-key palette at a screen point
        std::function<void()> startPick;                    // the screen colour picker
        // The reversed copy a library tile of a material remembers, and telling it of a new one.
        std::function<QString(const QString& material)> tileReversePath;
        std::function<void(const QString& material, const QString& reversed)> rememberReverseTile;
        // The media animation tab's tile grid (kind 23) on a parent, and the tab being shown.
        std::function<QWidget*(QWidget* parent)> makeAnimationTiles;
        std::function<void()> animationTabShown;
        // The paused preview shows the clip's current settings again.
        std::function<void()> redrawPreview;
    };
    TClipEditPanel(QWidget* pnEdit, Hooks hooks);
    ~TClipEditPanel() override;

    // popOption_EditClick: opens the panel for an item, committing an open one first.
    void popOption_EditClick(TImageVideo* item);
    // CloseEdit: closes an open panel, keeping (bSave) or dropping its changes.
    void CloseEdit(bool bSave);
    void btnEditVideo_OKClick();
    void btnEditVideo_CancelClick();
    void btnEditVideo_ResetClick();

    bool IsInEditStatus() const { return m_bIsInEditStatus; } // g_bIsInEditStatus
    int EditType() const { return m_nEditType; }              // g_nEditType
    TImageVideo* EditedItem() const { return m_session.item(); }
    const ClipEditSession& session() const { return m_session; }

    SliderRow* slider(Member m) const { return m_rows.value(int(m)); }
    VideoPageRows* videoRows() const { return m_videoRows; }
    AudioPageRows* audioRows() const { return m_audioRows; }
    PipScaleRows* pipRows() const { return m_pipRows; }
    // The player's frame moved or resized the edited picture: the panel's rows follow it.
    void PictureEditedOnPlayer(TImageVideo* item);
    // The transition's length changed on the timeline: when its panel is open, the duration
    // slider shows the new length without applying it.
    void RefreshTransTimeWhenEdit(TImageVideo* trans);
    // The player's handle turned the edited item: the rotation row takes the angle and its apply
    // step turns the picture. False when the panel does not edit the item or has no rotation row.
    bool RotatedOnPlayer(TImageVideo* item, int nAngle);
    // The tab labels shown, in display order, and the current one.
    QList<EditTab> visibleTabs() const { return m_visibleTabs; }
    EditTab currentTab() const { return m_currentTab; }
    void SorterViewItemSelect(EditTab tab);
    // The keyframe commands of the tool bar, the Delete key and the play-head (btnKeyFrameClick,
    // btnKeyFrame_DelClick, SetKeyFrameBtnState) for the selected item.
    KeyFramePage* keyFramePage() const { return m_keyFramePage; }
    ChromaKeyPage* chromaKeyPage() const { return m_chromaKeyPage; }
    MediaTilePage* blendPage() const { return m_blendPage; }
    MediaTilePage* maskPage() const { return m_maskPage; }
    MediaAnimationPage* mediaAnimationPage() const { return m_animationPage; }
    OtherMaterialRows* otherMaterialRows() const { return m_otherRows; }
    void btnKeyFrameClick();
    void btnKeyFrame_DelClick();
    void SetKeyFrameBtnState(int64_t nTime);
    // The keyframe tab shows for the edited item: the player's frame edits its selected keyframe.
    bool IsKeyFrameTabShown() const;
    // The player's frame changed the edited item's selected keyframe: the tab shows its values.
    void KeyFrameEditedOnPlayer(TImageVideo* item);
    // The item was deleted or the project emptied: the panel lets go of it without touching it.
    void forgetItem(TImageVideo* item);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A change of the interface language while the panel is open: its tabs, row captions and
    // buttons are read again and laid out for the new words, as an opening does.
    void changeEvent(QEvent* event) override;

private:
    // The captions of the filter, overlay, effect and transition panel, for the item shown.
    void readOtherMaterialWords(TImageVideo* item);
    QWidget* makePage(const char* name);
    SliderRow* addRow(QWidget* page, Member m);
    void layoutPage(QWidget* page, const QList<Member>& rows);
    // The colour and beauty pages' rows, laid out each time the panel is filled.
    void InitColorMixUIPostion();
    void InitBeautyUIPosition();
    // The panel of filters, overlays, video effects and transitions, laid out once.
    void InitEffectUIPosition();
    // Fills the clip panel from an item of the main track (or a music or recording item), and
    // from an item over the video (picture-in-video and animation rows).
    void SetVideoEditInfo(TImageVideo* item);
    void SetPictureInVideoEditInfo(TImageVideo* item);
    void fillClipPanel(TImageVideo* item);
    void showOtherMaterial(TImageVideo* item);
    void showNoSettings();
    void RefreshSorterView();
    void SorterViewToLineFeed();
    void CloseVideoEditCtrl();
    void memberApplied(Member m, int position);
    void layoutClipPanel();
    QWidget* pageOf(EditTab tab) const;
    QString text(const char* key) const;
    void loadPictures();

    Hooks m_hooks;
    ClipEditSession m_session;
    bool m_bIsInEditStatus = false;
    int m_nEditType = -1;
    bool m_bIsSettingCtrlValue = false; // g_bIsSettingCtrlValue
    QList<EditTab> m_visibleTabs;
    EditTab m_currentTab = EditTab::Video;

    QWidget* pnEdit_SorterView = nullptr;
    QMap<int, QLabel*> m_tabLabels; // by EditTab
    QWidget* img_SelectLine = nullptr;
    QWidget* pnEdit_Video = nullptr;
    QScrollArea* sbEditVideo = nullptr;
    QWidget* m_pages = nullptr; // the scroll box's content
    QWidget* pnEdit_Video_TabVideo = nullptr;
    QWidget* pnEdit_Video_TabColorMix = nullptr;
    QWidget* pnEdit_Video_TabBeauty = nullptr;
    QWidget* pnEdit_Video_TabAudio = nullptr;
    KeyFramePage* m_keyFramePage = nullptr;
    ChromaKeyPage* m_chromaKeyPage = nullptr;
    MediaTilePage* m_blendPage = nullptr;
    MediaTilePage* m_maskPage = nullptr;
    MediaAnimationPage* m_animationPage = nullptr;
    QMap<int, SliderRow*> m_rows; // by Member
    QMap<int, QLabel*> m_tips;    // by Member
    TRdImageButton* btnEditVideo_Reset = nullptr;
    TRdImageButton* btnCloseEdit = nullptr;
    QLabel* lblNoSettingsTip = nullptr;
    QWidget* pnEdit_OtherMaterial = nullptr;
    QLabel* lbl_MaterialName = nullptr;
    TNewDateTime* m_MaterialStartTime = nullptr;
    TNewDateTime* m_MaterialDurationTime = nullptr;
    OtherMaterialRows* m_otherRows = nullptr; // transition length, start and length fields
    QTimer* m_refreshTimer = nullptr;         // one preview refresh for a burst of slider changes
    QString m_picturesDir;                    // the skin folder the pictures were loaded from
    VideoPageRows* m_videoRows = nullptr;     // reverse, turns, flips, background
    AudioPageRows* m_audioRows = nullptr;     // voice effect, equalizer, noise suppression
    PipScaleRows* m_pipRows = nullptr;        // scale, position and keep aspect of a picture over the video
};

} // namespace ce
