#pragma once
// TfrmStartGuide: the classic start page. New and open project tiles, the save folder, and
// three tabs: the tool tiles, the local drafts and the local works (rows of TWorkHistory
// bound to hidden TImageHistory cards).
#include "startpage/StartPage.h"

#include <QList>
#include <QStringList>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QTimer;
class TImageHistory;
class TRdImageButton;
class TToolTileButton;
class TWorkHistory;

class TfrmStartGuide : public TStartPage {
    Q_OBJECT
public:
    TfrmStartGuide(QWidget* owner, TStartPageContext context);
    ~TfrmStartGuide() override;

    void RebuildLists() override;
    // Free every card of the works (drafts) list with its row; the list file stays.
    void ClearRecentlyList();
    void ClearDraftList();
    void UpdatePos();

    // Tabs.
    void btnVideoToolClick();
    void btnDraftClick();
    void btnWorksClick();
    void btnSetProjectSaveDirClick();
    // The list of the current card (drafts or works).
    QList<TImageHistory*>& GetCurrentHisList();
    bool isDraftCard() const;
    bool isWorksCard() const;
    // Row commands (the card's row buttons call these).
    void OpenWorks(TImageHistory* tile);
    void RenameWorks(TImageHistory* tile);
    void ChangeProjectName();
    void CopyWorks(TImageHistory* tile);
    void DeleteWorks(TImageHistory* tile);
    void cbCheckAllClick();
    void ClearListClick();
    bool m_checkAll = false;
    int tabClicks() const { return m_tabClicks; }

    QLabel* imgLogo46 = nullptr;
    TRdImageButton *imgCreateNewProject = nullptr, *imgOpenProject = nullptr;
    TRdImageButton *imgSetSaveDirIcon = nullptr, *btnSetProjectSaveDir = nullptr;
    TRdImageButton *btnVideoTool = nullptr, *btnDraft = nullptr, *btnWorks = nullptr;
    QWidget* spToolBtn = nullptr;
    QStackedWidget* cardPanel = nullptr;
    QWidget *cardVideoTool = nullptr, *cardDraft = nullptr, *cardWorks = nullptr;
    QWidget* panelHeader = nullptr;
    TRdImageButton* cbCheckAll = nullptr;
    QWidget* hdrPanelClear = nullptr;
    QLabel* lblClearAll = nullptr;
    QWidget* panelEmpty = nullptr;
    QLabel* lblEmpty = nullptr;
    QScrollArea *worksBox = nullptr, *draftBox = nullptr;
    QWidget* sScrollBoxHistory = nullptr; // never shown: holds the cards behind the rows
    QLineEdit *edtSetProjectName = nullptr, *edtSetDraftProjectName = nullptr;
    QTimer* TimerGif = nullptr;
    QList<TImageHistory*> g_ListRecentHistory, g_ListDraftHistory;
    TImageHistory* g_SelectImageHistory = nullptr;

    void ReloadTexts() override;

protected:
    void LoadToolTilePictures() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void LoadLang();
    void buildHeader();
    void InitRecentlyFile();
    void InitDraftFile();
    void InitList(QList<TImageHistory*>& list, QScrollArea* box, const QString& listFile, bool works);
    void ClearList(QList<TImageHistory*>& list);
    void UpdateWorksHistoryList(TImageHistory* tile, QList<TImageHistory*>& list);
    void ReposHistoryFileList();
    void ShowEmptyPanel(bool bShow);
    void RemoveHistoryFileFromList(TImageHistory* tile);
    void UpdateShapeToolBtnPos(TRdImageButton* tab);
    void selectTab(TRdImageButton* tab);
    void TimerGifTimer();
    QString currentListFile() const;
    QScrollArea* currentBox() const;

    TRdImageButton* m_oldFunction = nullptr;
    QStringList m_TxtVideoFiles;
    int m_TxtVideoIndex = 0;
    int m_tabClicks = 0;
    QLabel* lblSaveDir = nullptr;
    QList<QLabel*> m_headerLabels;
};
