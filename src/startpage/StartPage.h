#pragma once
// TStartPage: what the classic and the tabbed start page share. A modal page that ends with
// m_bRet true (open the editor: projectFile names the project, or is empty for a new
// project of aspectRatio) or false (the program ends).
#include "startpage/HistoryCommands.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class TImageHistory;
class TRdImageButton;
class TToolTileButton;
class TfrmShadow;

// The files and folders a start page works with; the shell fills it in.
struct TStartPageContext {
    QString configDir;      // the configuration folder, with a trailing '/'
    QString saveDir;        // the project save folder; the page may change it
    QString settingFile;    // the settings file the save-folder window writes
    QString defaultSaveDir; // used while no save folder is set
    QString sampleDir;      // where the first-run sample project comes from
    bool bFirstRun = false; // install the sample project
};

class TStartPage : public QDialog {
    Q_OBJECT
public:
    TStartPage(QWidget* owner, TStartPageContext context);
    ~TStartPage() override;

    bool m_bRet = false;
    QString projectFile; // the project to open; empty for a new project
    int aspectRatio = 0; // the new project's aspect
    const TStartPageContext& context() const { return m_ctx; }

    // The "more" list, popped up below its button (the shell builds it).
    std::function<void(QWidget* button)> showMore;
    // A tool tile was clicked (tool code of StartPageRules.h).
    std::function<void(int code)> runTool;

    // A project handed over by a second instance: the page closes and the editor opens it.
    void OpenHandedProject(const QString& path);
    // The works and drafts lists are read again.
    virtual void RebuildLists() = 0;
    // The texts of the current language are read again (after a language switch) and the page
    // laid out for them.
    virtual void ReloadTexts() = 0;
    // The display the page is on changed (work area, density, or another screen): ApplyDisplay
    // with that display's work area and scale.
    void DisplayChanged();
    // The program-wide scale becomes dpi; the page is sized and centred anew in workArea, which
    // lays it out again, its title buttons and tool tiles load their pictures for the new scale
    // and its lists are rebuilt.
    void ApplyDisplay(const QRect& workArea, double dpi);

    // The title row ("more", minimise, close) and the tool tiles, made by each page.
    TRdImageButton *btnShowMore = nullptr, *btnMin = nullptr, *btnFrmClose = nullptr;
    QList<TToolTileButton*> toolTiles;

    // Chooses a new project of the given aspect (the new-project tiles).
    void ChooseNewProject(int aspect);
    // The open dialog; a chosen project that exists closes the page. Cancel changes nothing.
    void OpenProjectDialog();
    // Opens a listed project; a project that is gone is reported and its line dropped from
    // listFile (false then).
    bool OpenListed(TImageHistory* tile, const QString& listFile);
    // Tells the user what went wrong in a row command (nothing for Done).
    void ReportOutcome(const sp::TCommandResult& result);

    QString recentList() const;
    QString draftList() const;
    QString coverList() const;
    // [frmStartGuide] texts of the current language.
    static QString Text(const char* key);

protected:
    // Makes the title row's buttons at size × size and wires them to "more", minimise and close.
    void MakeTitleButtons(int size);
    // The tool tiles' pictures for the present scale (at creation and after a display change).
    virtual void LoadToolTilePictures() = 0;
    // On the program's first run: the sample project into the save folder and the works list.
    void InstallSampleOnFirstRun();
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Esc does not end the program: the page is left by a choice or its close button.
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    TStartPageContext m_ctx;

private:
    void placeShadow();
    void watchScreen();
    QList<QMetaObject::Connection> m_screenConnections;
    TfrmShadow* m_shadow = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
    QPoint m_place;          // where the page opens when it is shown again
    bool m_hasPlace = false; // false until its first showing
};
