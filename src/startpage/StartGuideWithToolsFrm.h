#pragma once
// TfrmStartGuideWithTools: the tabbed start page. The edit tab offers a new project by
// aspect, opening a project file and the recent list (cards); the tools tab five tool tiles.
// Switching tabs cross-fades between pictures of the two panels.
#include "startpage/StartPage.h"

#include <QImage>
#include <QList>

class QLabel;
class QMenu;
class QScrollArea;
class QTimer;
class TImageHistory;
class TRdImageButton;
class TToolTileButton;

class TfrmStartGuideWithTools : public TStartPage {
    Q_OBJECT
public:
    TfrmStartGuideWithTools(QWidget* owner, TStartPageContext context);
    ~TfrmStartGuideWithTools() override;

    // A panel picture at transparency percent over the page's dark ground.
    static QImage DrawAnimationTrans(const QImage& source, int transparency);

    void RebuildLists() override;
    void btnEditClick();
    void btnToolsClick();
    void btnAspectMoreClick();
    void HistoryFileDblClick(TImageHistory* tile);
    void btnClearAllClick();
    bool isSwitching() const;
    bool toolsShown() const;

    QLabel* imgBK = nullptr;
    QLabel *imgLogo46 = nullptr, *lblTitle = nullptr;
    TRdImageButton *btnEdit = nullptr, *btnTools = nullptr;
    QLabel *lblFunction_VideoEdit = nullptr, *lblFunction_Tools = nullptr;
    // The click areas of the two tabs, over their pictures and captions.
    QWidget *lblbtnEditBK = nullptr, *lblBtnToolBK = nullptr;
    QLabel *imgEditTip = nullptr, *imgToolsTip = nullptr;
    QWidget* imgSelected = nullptr;
    QWidget *pnVideoEdit = nullptr, *pnVideoTools = nullptr;
    QLabel* pnAnimation = nullptr;
    QLabel* lblAspect = nullptr;
    QList<TRdImageButton*> aspectTiles; // 16:9, 9:16, 4:3, more
    QMenu* popMore = nullptr;
    QLabel* lblHistory = nullptr;
    TRdImageButton *btnClearAll = nullptr, *btnOpenPorject = nullptr;
    QLabel *imageNoFile = nullptr, *lblNoFile = nullptr;
    QScrollArea* sScrollBoxHistory = nullptr;
    // The works' and the drafts' cards, and all of them in the order the list shows them.
    QList<TImageHistory*> g_ListRecentHistoryWithTools, g_ListDraftHistoryWithTools;
    const QList<TImageHistory*>& shownHistory() const { return m_shownHistory; }
    QTimer* TimerAnimation = nullptr;

    void ReloadTexts() override;

protected:
    void LoadToolTilePictures() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadLang();
    void UpdatePos();
    void InitRecentlyFile();
    void ClearRecentlyList();
    void ClearDraftList();
    void ReposHistoryFileList();
    void RemoveHistoryFileFromList(TImageHistory* tile);
    void InitAnimationParam(int type);
    void TimerAnimationTimer();
    void startSwitch(int type);
    void finishSwitch();
    void placeMarker(int centreX);

    int m_nAnimationCount = 0;
    int m_nAnimationType = 0;
    QImage m_bmpEdit, m_bmpTools;
    QList<QLabel*> m_aspectCaptions;
    QList<TImageHistory*> m_shownHistory;
};
