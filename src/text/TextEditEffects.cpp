// The text panel's two tabs and its effect tiles.
#include "text/TextEditPanel.h"

#include "core/DpiScale.h"
#include "core/Log.h"
#include "text/TextEditPanelParts.h"
#include "text/TextEffectTile.h"
#include "textctrl/TextRender.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "widgets/MySpinEdit.h"
#include "widgets/PictureUtils.h"
#include "widgets/PropertyPanelParts.h"
#include "widgets/RdImageButton.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <cmath>

namespace tx {

using namespace panel;

// Clicking the tab already shown does nothing, which spares a new layout.
void TTextEditPanel::lblEditText_TabStyleClick() {
    if (!m_effectTab)
        return;
    m_effectTab = false;
    sbTextEffect->hide();
    pnTextParam->show();
    layoutFrame();
}

void TTextEditPanel::lblEditText_TabEffectClick() {
    if (m_effectTab)
        return;
    // Must be set before ReposTextEffectList runs below, because that method sizes the tile box
    // and the scrolled content only while the effect tab is showing.
    m_effectTab = true;
    pnTextParam->hide();
    sbTextEffect->show();
    layoutFrame();
    ReposTextEffectList();
}

bool TTextEditPanel::EffectTabShown() const {
    return m_effectTab;
}

// Rebuilds the tiles from folder. One tile is made per entry of m_effects, in the same order, even
// when its picture fails to load; the other methods rely on this to use a tile's number as an
// index into both lists. The old selection is dropped along with the old tiles.
void TTextEditPanel::LoadTextEffectList(const QString& folder) {
    qDeleteAll(m_effectTiles);
    m_effectTiles.clear();
    m_selectedEffect = -1;
    m_effects = ReadTextEffectTiles(folder, g_fDPI);
    for (int i = 0; i < m_effects.size(); ++i) {
        QPixmap pic;
        pic.load(m_effects[i].picture);
        if (g_fDPI > 1 && !pic.isNull())
            pic = pic.scaled(pic.size() / 2 * g_fDPI, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        auto* tile = new TTextEffectTile(sbTextEffect, i, pic, QString());
        tile->onPress = [this](int t) { TextEffectMouseDown(t); };
        tile->onDouble = [this](int t) { TextEffectDblClick(t); };
        tile->show();
        m_effectTiles.append(tile);
    }
    // The tiles are created with an empty caption and get their text and tooltip here.
    RefreshTextEffectHints();
    ReposTextEffectList();
}

// Lays the tiles out four to a row, each centred in its column. With a box 418 wide a column is
// 100, so an 80 wide tile at index 5 goes to x = 110 in the second row.
void TTextEditPanel::ReposTextEffectList() {
    if (m_effectTiles.isEmpty())
        return;
    const int w = (sbTextEffect->width() - 18) / 4;
    int bottom = 0;
    for (int i = 0; i < m_effectTiles.size(); ++i) {
        TTextEffectTile* t = m_effectTiles[i];
        t->move((w - t->width()) / 2 + w * (i % 4), (i / 4) * (t->height() + 20) + 2);
        // QRect::bottom() is the last row of pixels inside the rectangle, hence the 1 added to get
        // the edge below it.
        bottom = std::max(bottom, t->geometry().bottom() + 1);
    }
    if (m_effectTab) { // the list grows with its tiles; the panel's scroll box scrolls it
        // The box is never lower than the visible list area, so a few tiles still fill it; the
        // content is then sized from the box's new bottom edge.
        sbTextEffect->resize(sbTextEffect->width(), std::max(pnListText->height(), bottom + s(10)));
        m_content->resize(m_content->width(), sbTextEffect->geometry().bottom() + 1 + s(10));
    }
}

void TTextEditPanel::RefreshTextEffectHints() {
    // The tiles outlive a change of the language: each caption is read again from its key, not
    // kept from the language the list was loaded in.
    const QString dbl =
        m_hooks.text ? m_hooks.text(QStringLiteral("frmMain"), QStringLiteral("strDblClick")) : QString();
    // Without a text hook the key itself is the caption, and a lookup that comes back empty falls
    // back to the key as well, so a tile is not left blank for want of a translation.
    for (int i = 0; i < m_effectTiles.size() && i < m_effects.size(); ++i) {
        const QString& key = m_effects[i].name;
        const QString caption = m_hooks.text ? m_hooks.text(QStringLiteral("TextEffect"), key) : key;
        m_effectTiles[i]->setCaption(caption.isEmpty() ? key : caption);
        m_effectTiles[i]->setToolTip(m_effectTiles[i]->caption() + QStringLiteral("\r\n") + dbl);
    }
}

// At most one tile is selected: the old one is cleared before the new one is marked. A number out
// of range, such as -1, just clears the selection.
void TTextEditPanel::selectEffectTile(int tile) {
    if (m_selectedEffect >= 0 && m_selectedEffect < m_effectTiles.size())
        m_effectTiles[m_selectedEffect]->setSelected(false);
    m_selectedEffect = tile >= 0 && tile < m_effectTiles.size() ? tile : -1;
    if (m_selectedEffect >= 0)
        m_effectTiles[m_selectedEffect]->setSelected(true);
}

// Common start of a press and a double click: false means the number fits no tile and the caller
// must stop. Focus moves only when the tiles are really on screen.
bool TTextEditPanel::takeEffectTile(int tile) {
    if (tile < 0 || tile >= m_effectTiles.size())
        return false;
    selectEffectTile(tile);
    if (isVisible() && sbTextEffect->isVisible())
        sbTextEffect->setFocus();
    return true;
}

void TTextEditPanel::TextEffectMouseDown(int tile) {
    if (!takeEffectTile(tile))
        return;
    TImageVideo* item = EditedItem();
    // The tile is already selected at this point, so a press with no text being edited still marks
    // the tile but changes no item.
    if (!hEditTextWnd || !item || g_nEditTextIndex < 0 || g_nEditTextIndex >= item->TextCount())
        return;
    AddTextEditTempAction();
    // The animation is the tile's key in the settings file, not its place among the tiles.
    setAnimation(item, g_nEditTextIndex, m_effects.at(tile).animation);
}

// Only selects the tile and starts the preview; the animation itself is set in
// TextEffectMouseDown.
void TTextEditPanel::TextEffectDblClick(int tile) {
    if (!takeEffectTile(tile))
        return;
    TImageVideo* item = EditedItem();
    // The first tile is "no effect": nothing to preview.
    if (tile >= 1 && hEditTextWnd && item && m_hooks.previewEffect)
        m_hooks.previewEffect(item);
}

} // namespace tx
