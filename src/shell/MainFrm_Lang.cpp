// Loading the main window's texts and switching the language.
#include "shell/MainFrm.h"

#include "media/NetMaterialPanel.h"

#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/LanguageTables.h"
#include "core/Log.h"
#include "core/MemIniFile.h"
#include "core/PathNames.h"
#include "core/ProductInfo.h"
#include "media/AudioRecordFrm.h"
#include "media/LocalMediaList.h"
#include "media/NetMaterialPanel.h"
#include "project/ProjectInfoPanel.h"
#include "project/ProjectNaming.h"
#include "shell/LangKeyTable.h"
#include "shell/LanguageFiles.h"
#include "shell/NeighbourServices.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"
#include "shell/ShippedLanguages.h"
#include "startpage/StartPage.h"
#include "text/SubtitlePanel.h"
#include "text/TextEditPanel.h"
#include "timeline/TimelineView.h"
#include "widgets/FormSupport.h"
#include "widgets/OwnWords.h"
#include "widgets/TextMeasure.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

namespace {
void setLanguageCodes(int index) {
    g_strLanguageCode = ServiceLanguageCode(index);
    g_strUILangCode = QLatin1String(LanguageCodes[index]);
}
} // namespace

void TfrmMain::LoadLangMenuItem() {
    const QString dir = LanguageDir();
    bool indexExists = false;
    const QStringList names = ReadLanguageIndex(dir, &indexExists);
    // The window starts in the language the user chose last (stored per user), also when
    // the list of languages is missing; before any choice, in the system's language when its
    // file ships.
    const QString stored = ReadSelectedLanguage(SettingFilePath(GetConfigDir()));
    m_strSelectedLang = StartLanguageFileName(dir, stored, names, SystemLanguageNames());

    // The menu offers the languages whose files ship; a listed language without its file would be
    // a choice that changes nothing. The language is chosen here, not by an installer, so the menu
    // is shown whenever there is a language to offer.
    const QStringList shipped = indexExists ? ShippedLanguages(dir, names) : QStringList();
    popShowMore_LangItem->setVisible(!shipped.isEmpty());
    popShowMore_Pellan_Lang->clear();
    for (QActionGroup* old : popShowMore_Pellan_Lang->findChildren<QActionGroup*>())
        delete old;
    auto* group = new QActionGroup(popShowMore_Pellan_Lang);
    for (const QString& name : shipped) {
        QAction* item = popShowMore_Pellan_Lang->addAction(LanguageDisplayName(dir, name));
        item->setToolTip(name + ".ini");
        item->setData(name + ".ini");
        item->setCheckable(true);
        group->addAction(item);
        if (m_strSelectedLang.isEmpty())
            m_strSelectedLang = name + ".ini";
        item->setChecked(item->data().toString() == m_strSelectedLang);
        connect(item, &QAction::triggered, this, [this, item] { LanguageMenuItemClick(item); });
    }
    if (m_strSelectedLang.isEmpty())
        return; // no usable language file: the texts stay as they are
    setLanguageCodes(LanguageIndexFromFileName(m_strSelectedLang));
    g_strLangFile = dir + m_strSelectedLang;
}

void TfrmMain::LoadLang(const QString& strSourceFile) {
    if (!LanguageFileUsable(strSourceFile))
        return;
    const int index = LanguageIndexFromFileName(strSourceFile);
    setLanguageCodes(index);
    m_strSelectedLang = QLatin1String(LanguageNames[index]);
    SetAppTitle();

    const MemIniFile ini(strSourceFile);
    // Global texts keep their value when the file lacks them.
    g_strDefaultVideoName = ini.readString("frmMain", "strDefaultName_Video", g_strDefaultVideoName);
    g_strDefaultAudioName = ini.readString("frmMain", "strDefaultName_Audio", g_strDefaultAudioName);
    g_strAllMaterial = ini.readString("frmMain", "strAllMaterial", g_strAllMaterial);
    g_strDefaultSubtitle = ini.readString("frmMain", "strDefaultSubtitle", g_strDefaultSubtitle);
    g_strFavorites = ini.readString("frmMain", "strFavorites", g_strFavorites);
    g_strNoNameProject = ini.readString("frmMain", "lblStrNoNameProject");

    // A panel that reads its own words names its controls after its own keys, and the table maps
    // some of those names onto other keys (the flip row's word onto the rotate row's label): its
    // captions are left to it (it reads them again on the change, see its changeEvent).
    const auto readsOwnWords = [this](const QObject* control) {
        for (const QObject* o = control; o && o != this; o = o->parent())
            if (o->property(kReadsOwnWordsProperty).toBool())
                return true;
        return false;
    };
    for (const TLangKey& entry : MainWindowLangKeys()) {
        if (entry.targets.isEmpty())
            continue;
        const QString text = ini.readString(entry.section, entry.key);
        for (const TLangTarget& target : entry.targets) {
            QObject* control = findChild<QObject*>(target.control);
            if (!control)
                continue; // its panel has not been built yet
            if (target.kind != TLangTarget::Hint && readsOwnWords(control))
                continue;
            switch (target.kind) {
            case TLangTarget::Caption:
                control->setProperty("text", text);
                break;
            case TLangTarget::Hint:
                control->setProperty("toolTip", text);
                break;
            case TLangTarget::Fitted:
                if (auto* label = qobject_cast<QLabel*>(control))
                    GetTextEllipsisPosition(label, -ScaleSize(13), target.maxWidth, text);
                break;
            }
        }
    }
    m_strLangTexts = strSourceFile;
    followLanguageInExportName();
    refreshSaveTip(); // the save note of the title bar in the new language
    // The sample's name and an untitled project's are the language's: the title bar and the
    // information panel follow.
    if (lblProjectName && !g_strProjectFile.isEmpty()) {
        lblProjectName->setProperty("fullName", pj::ProjectTitle(g_strProjectFile));
        ReposlblProjectNameLeftAndWidth();
    }
    if (pnEdit_ProjectMsg && pnEdit_ProjectMsg->isVisible())
        ReturnProjectInfoView();
    if (sbVideoList) {
        sbVideoList->LoadLang();
        sbVideoList->viewport()->update(); // the empty library's hint is painted from the texts
    }
    // The timeline follows the language: the empty-timeline hint and the row headers' hints.
    if (sbOption) {
        sbOption->rows().CreateInitTimeLineItem();
        RefreshMenuRecently();
        sbOption->rows().ChangeTimeLineHintLang();
        sbOption->ReposeLeftOption();
        sbOption->viewport()->update();
    }
    if (frmAudioRecord)
        frmAudioRecord->LoadLang(strSourceFile);
    SetOptionButtonHints();
    if (m_textEdit) { // the effect hints and the panel's captions in the new language
        m_textEdit->RefreshTextEffectHints();
        m_textEdit->InitTextEditUIPosition();
    }
    if (m_subtitlePanel) { // the preset style tiles' names
        QList<SubtitleStyleTile> tiles = m_subtitlePanel->StyleTiles();
        RefreshTextStyleLanguage(tiles);
        m_subtitlePanel->SetStyleTiles(tiles);
    }
    // The library's panels were made before the language was read: their no-catalogue line, and
    // that of the clip panel's animation tiles, is read again.
    for (TNetMaterialPanel* panel : findChildren<TNetMaterialPanel*>())
        panel->updateNoCatalogueNote();
    fitTextLibraryButtons();
    ReposAllCtrlWhenChangeLang();
    // The other windows, those kept between showings (the export dialog and its settings) and
    // those open now, read their words again.
    AnnounceLanguageChange();
}

void TfrmMain::LanguageMenuItemClick(QAction* Sender) {
    const QString hint = Sender->data().toString();
    const QString path = LanguageDir() + hint;
    if (!LanguageFileUsable(path))
        return;
    g_strLangFile = path;
    for (QAction* item : popShowMore_Pellan_Lang->actions())
        item->setChecked(item == Sender);
    m_strSelectedLang = hint;
    LoadLang(path);
    // The start page, when it is up (the menu is offered on it too), follows at once.
    if (m_startPage)
        m_startPage->ReloadTexts();
    const int index = LanguageIndexFromFileName(m_strSelectedLang);
    setLanguageCodes(index);
    RefreshMaterialFromNetWhenChangLang();
    // Stored per user: the program folder is read-only once installed.
    StoreLanguageChoice(GetConfigDir(), m_strSelectedLang, g_strUILangCode);
}

void TfrmMain::SetLanguage(const QString& strLangName) {
    const QString file = strLangName + ".ini";
    const QString path = LanguageDir() + file;
    if (!LanguageFileUsable(path))
        return;
    for (QAction* item : popShowMore_Pellan_Lang->actions())
        item->setChecked(item->data().toString().compare(file, Qt::CaseInsensitive) == 0);
    g_strLangFile = path;
    LoadLang(path);
    RefreshMaterialFromNetWhenChangLang();
    // Stored as the language menu stores it, so that the next start begins in it.
    StoreLanguageChoice(GetConfigDir(), file, g_strUILangCode);
}

void TfrmMain::SetAppTitle() {
    WriteLog(QStringLiteral("start SetAppTitle"));
    lblTitle->setStyleSheet(QStringLiteral("color:#DADADA;"));
    if (!g_bMakerCompany)
        return;
    QString title;
    ReadIniString(g_strProductIni, "Product", "Product short Name", title, QStringLiteral("Vantelo"));
    lblTitle->setText(title);
    QApplication::setApplicationDisplayName(title);
    setWindowTitle(title);
}

void TfrmMain::ReposAllCtrlWhenChangeLang() {
    layoutControls();
}

void TfrmMain::followLanguageInExportName() {
    if (IsDefaultOutputName(g_ExportDialogFields.edSaveName, DefaultOutputNames(LanguageDir())))
        g_ExportDialogFields.edSaveName = g_strDefaultVideoName;
}
