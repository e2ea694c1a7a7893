// The clip property panel in pnEdit: created with the main window, it covers the project
// information while an item is edited.
#include "shell/MainFrm.h"

#include "clipedit/ClipEditPanel.h"
#include "clipedit/MediaAnimationPage.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "engine/EngineBridge.h"
#include "media/ImageEx.h"
#include "media/LocalMediaList.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialPanel.h"
#include "project/ProjectInfoPanel.h"
#include "shell/KeyRouting.h"
#include "shell/MainTimelineHost.h"
#include "shell/Satellites.h"
#include "timeline/TimelineView.h"
#include "widgets/DisplayPickColorFrm.h"

#include <QCursor>
#include <QPointer>

void TfrmMain::createClipEditPanel() {
    ce::TClipEditPanel::Hooks hooks;
    hooks.text = [](const QString& key) {
        QString value;
        ReadIniString(g_strLangFile, QStringLiteral("frmMain"), key, value);
        return value;
    };
    hooks.editor = [this]() -> tl::TimelineEditor* { return sbOption ? &sbOption->editor() : nullptr; };
    hooks.editStateChanged = [this](bool editing) {
        if (editing) {
            if (pnEdit_ProjectMsg)
                pnEdit_ProjectMsg->hide();
        } else {
            ReturnProjectInfoView();
        }
    };
    hooks.playerSize = [this] { return pnPlay ? pnPlay->size() : QSize(); };
    hooks.showPalette = [](QPoint at, TColor current) {
        if (TMainChromaKeyHost* host = MainChromaKeyHost())
            host->SetSwatchColor(current);
        ShowColorPalette(at);
    };
    hooks.startPick = [] {
        if (frmDisplayPickColor) {
            frmDisplayPickColor->RefreshCapture(QCursor::pos());
            frmDisplayPickColor->show();
            frmDisplayPickColor->raise();
        }
    };
    // A reversed copy is remembered by the library tile of its material, for every clip of it.
    hooks.tileReversePath = [this](const QString& material) {
        const TImageEx* tile = sbVideoList ? sbVideoList->FindMaterialTileByPath(material) : nullptr;
        return tile ? tile->FstrReversePath : QString();
    };
    hooks.rememberReverseTile = [this](const QString& material, const QString& reversed) {
        if (TImageEx* tile = sbVideoList ? sbVideoList->FindMaterialTileByPath(material) : nullptr)
            tile->FstrReversePath = reversed;
    };
    // The media animation tab shows the catalogue's tiles of kind 23; a click on one that is on
    // disk chooses it for the edited item.
    hooks.makeAnimationTiles = [this](QWidget* parent) -> QWidget* {
        auto* tiles = new TNetMaterialPanel(m_netMaterials, md::kTileKindMediaAnimation, parent);
        connect(tiles, &TNetMaterialPanel::tileClicked, this, [this](int kind, int index) {
            const TNetMaterialTile* rec = m_netMaterials->Tile(kind, index);
            if (!rec || !m_clipEdit || !m_clipEdit->mediaAnimationPage())
                return;
            ce::MediaAnimationChoice choice;
            choice.id = rec->info.strID;
            choice.config = rec->strMaterialPath;
            choice.cover = rec->info.strLocalCover;
            choice.category = rec->info.strCategory;
            // The "none" tile has no file and is always at hand.
            choice.available = rec->strMaterialPath.isEmpty() || m_netMaterials->IsAvailable(kind, index);
            m_clipEdit->mediaAnimationPage()->MediaAnimationDblClick(choice);
        });
        return tiles;
    };
    hooks.animationTabShown = [this] {
        const int kind = md::kTileKindMediaAnimation;
        if (m_netMaterials->Tiles(kind).isEmpty() && !m_netMaterials->IsKindLoading(kind))
            m_netMaterials->StartMaterialLoader(kind, false, 0);
    };
    hooks.redrawPreview = [this] {
        if (m_engine)
            m_engine->RefreshPreview();
    };
    m_clipEdit = new ce::TClipEditPanel(pnEdit, hooks);
    m_timelineHost->setClipEditPanel(m_clipEdit);
    SetShortcutCommand(keys::Command::DeleteKeyFrame, [panel = QPointer<ce::TClipEditPanel>(m_clipEdit)] {
        if (panel)
            panel->btnKeyFrame_DelClick();
    });
    createMaterialChangeCommands();
}
