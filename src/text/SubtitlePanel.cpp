/*
 * Builds a two-tab subtitle widget by hand and turns what the user does in it into signals.
 * Construction creates the controls once; afterwards callers push state in through the setters,
 * and clicks, keys and typed values come out as signals. A position field's tooltip doubles as its
 * last accepted value, so text that differs from its tooltip is still uncommitted. The tile list's
 * rows and m_tiles share one numbering, on which selection and deletion rely. The style page has
 * no Qt layout inside its scroll area: layoutStyle places its parts, and runs when the viewport is
 * resized, the style tab is shown or the tiles change.
 */
#include "text/SubtitlePanel.h"

#include "text/SubtitleRules.h"
#include "text/TextEditPanelParts.h"
#include "text/TextStyleFields.h"
#include "widgets/MySpinEdit.h"
#include "widgets/PropertyPanelParts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Set on the panel itself, so the rules reach its children too. Rules with a # match by object
// name, so renaming such a widget silently drops its colours.
const char* const kPanelStyle =
    "QWidget#pnAddNewSubtitle{background:#1B1C21;}"
    "QPushButton{color:#D0D3DA;background:#33363F;border:1px solid #474B56;border-radius:4px;padding:4px "
    "10px;}"
    "QPushButton:hover{background:#3E424D;}"
    "QPushButton:checked{background:#3D8BFF;color:white;border-color:#3D8BFF;}"
    "QPushButton:disabled{color:#5B5E66;background:#27282D;border-color:#303238;}"
    "QLabel{color:#C5C9D2;}"
    "QLineEdit{color:white;background:#2A2C33;border:1px solid #3A3D46;padding:2px;}"
    "QListWidget{background:#1B1C21;border:none;color:#C5C9D2;}"
    "QListWidget::item:selected{background:#1E2D47;border:1px solid #3D8BFF;}"
    // The subtitle rows' list: its viewport would otherwise take the style sheet's white base.
    "#sbNewSubtitleList{background:#111111;border:none;}";

// A tile picture: the style's own, else its name on the tile colour.
QIcon tileIcon(const SubtitleStyleTile& t) {
    // An empty path or a file that cannot be loaded gives a null image, and the tile then gets a
    // drawn 106 by 82 picture instead.
    QImage img(t.picture);
    if (img.isNull()) {
        img = QImage(106, 82, QImage::Format_ARGB32);
        img.fill(QColor(0x3E, 0x36, 0x53));
        QPainter p(&img);
        p.setPen(Qt::white);
        p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Aa"));
    }
    // The proportions are kept, so the icon can be smaller than the tile: a 212 by 82 picture
    // becomes 106 by 41.
    return QIcon(QPixmap::fromImage(img.scaled(106, 82, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
// The English captions of the style rows, for a language file that lacks a key.
QString captionFallback(const QString& name) {
    // Built on the first call and kept for later ones.
    static const QHash<QString, QString> captions{
        {QStringLiteral("lblSubtitleFontTip"), QStringLiteral("Font")},
        {QStringLiteral("lblColorSubtitleTip"), QStringLiteral("Colour")},
        {QStringLiteral("lblFontSize_SubtitleTip"), QStringLiteral("Size")},
        {QStringLiteral("lblTypeSubtitleTip"), QStringLiteral("Type")},
        {QStringLiteral("lblAlignmentSubtitleTip"), QStringLiteral("Alignment")},
        {QStringLiteral("lblSubtitleTransTip"), QStringLiteral("Opacity")},
        {QStringLiteral("lblStrokeSize_SubtitleTip"), QStringLiteral("Outline")},
        {QStringLiteral("lblColorStroke_SubtitleTip"), QStringLiteral("Colour")},
        {QStringLiteral("lblShadow_Subtitle"), QStringLiteral("Shadow")},
        {QStringLiteral("lblSubtitlePosTip"), QStringLiteral("Position")},
        {QStringLiteral("lblSubtitleStyleTip"), QStringLiteral("Preset styles")},
    };
    // A name without an entry comes back as its own caption, so a missing text shows up as the
    // key.
    return captions.value(name, name);
}

} // namespace

// The text function is called while the controls are being built, so it must be callable. The
// other two may be left empty: the panel does not call them itself but hands them to the style
// fields.
TSubtitlePanel::TSubtitlePanel(QWidget* parent, std::function<QString(const QString&, const QString&)> text,
                               std::function<QStringList()> fonts, std::function<bool(uint32_t&)> pickColour)
    : QWidget(parent), m_text(std::move(text)), m_fonts(std::move(fonts)),
      m_pickColour(std::move(pickColour)) {
    InitNewSubtitleUIPosition();
}

void TSubtitlePanel::InitNewSubtitleUIPosition() {
    setObjectName(QStringLiteral("pnAddNewSubtitle"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(kPanelStyle));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);

    auto* tabs = new QHBoxLayout;
    m_tabEdit = button("lblNewSubtitle_TabEdit", QStringLiteral("Subtitles"));
    m_tabStyle = button("lblNewSubtitle_TabStyle", QStringLiteral("Style"));
    // The two tabs are checkable but not in an exclusive group; ShowEditTab and ShowStyleTab set
    // both states themselves.
    for (QPushButton* b : {m_tabEdit, m_tabStyle}) {
        b->setCheckable(true);
        tabs->addWidget(b);
    }
    tabs->addStretch();
    QPushButton* ok = button("btnAddNewSubtitle_OK", QStringLiteral("OK"));
    tabs->addWidget(ok);
    root->addLayout(tabs);

    // The order in which pages are added matters: the edit page must be 0 and the style page 1, as
    // the tab methods use these numbers.
    m_pages = new QStackedWidget(this);
    root->addWidget(m_pages, 1);

    // Edit tab.
    auto* edit = new QWidget(m_pages);
    auto* el = new QVBoxLayout(edit);
    el->setContentsMargins(0, 0, 0, 0);
    auto* editButtons = new QHBoxLayout;
    QPushButton* insert = button("btnAddNewSubtitleInEdit", QStringLiteral("Insert subtitle"));
    QPushButton* load = button("btnLoadSubtitleFileInEdit", QStringLiteral("Load subtitle file"));
    editButtons->addWidget(insert);
    editButtons->addWidget(load);
    editButtons->addStretch();
    el->addLayout(editButtons);
    m_list = new TSubtitleList(edit);
    m_list->SetDefaultText(m_text(QStringLiteral("strDefaultSubtitle"), QStringLiteral("Enter text")));
    el->addWidget(m_list, 1);
    auto* exportRow = new QHBoxLayout;
    exportRow->addStretch();
    QPushButton* exp = button("btnExportSubtitle", QStringLiteral("Export subtitles"));
    exportRow->addWidget(exp);
    el->addLayout(exportRow);
    m_pages->addWidget(edit);

    // Style tab: the style fields and the position row (pnSubtitleParam), the style tiles below
    // them, all in one scrolled page; "save as preset" and "apply to all" under it.
    auto* style = new QWidget(m_pages);
    auto* sl = new QVBoxLayout(style);
    sl->setContentsMargins(0, 0, 0, 0);
    m_stylePage = new QScrollArea(style);
    m_stylePage->setObjectName(QStringLiteral("sbNewSubtitleStyle"));
    m_stylePage->setFrameShape(QFrame::NoFrame);
    m_stylePage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area must not size its content, since layoutStyle computes both the width and the
    // height.
    m_stylePage->setWidgetResizable(false);
    m_stylePage->setStyleSheet(QStringLiteral("QScrollArea{background:#1B1C21;}"));
    m_stylePage->viewport()->setObjectName(QStringLiteral("sbNewSubtitleStyle_Viewport"));
    m_stylePage->viewport()->setStyleSheet(
        QStringLiteral("QWidget#sbNewSubtitleStyle_Viewport{background:#1B1C21;}"));
    m_stylePage->viewport()->installEventFilter(this); // the rows follow its width
    m_styleContent = new QWidget;
    m_styleContent->setObjectName(QStringLiteral("sbNewSubtitleStyle_Content"));
    m_styleContent->setAttribute(Qt::WA_StyledBackground);
    m_styleContent->setStyleSheet(QStringLiteral("QWidget#sbNewSubtitleStyle_Content{background:#1B1C21;}"));
    m_stylePage->setWidget(m_styleContent);
    sl->addWidget(m_stylePage, 1);

    pnSubtitleParam = new QWidget(m_styleContent);
    pnSubtitleParam->setObjectName(QStringLiteral("pnSubtitleParam"));
    tx::TTextStyleFields::Hooks hooks;
    hooks.fonts = m_fonts;
    hooks.pickColour = m_pickColour;
    // The property travels as a plain int because the signal is declared with one; a receiver
    // casts it back to tx::TextProp.
    hooks.change = [this](tx::TextProp prop, int value, const QString& font) {
        emit styleEdited(int(prop), value, font);
    };
    hooks.sliderPressed = [this] { emit styleSliderPressed(); };
    hooks.sizeApplied = [this](tx::TextProp) { emit styleSizeApplied(); };
    // A press on a style row finishes any position typing first, so the typed centre is not left
    // waiting.
    hooks.rowPressed = [this](QWidget*) { commitTypedValues(); };
    hooks.text = [this](const QString& name) {
        // The shadow's colour has the stroke colour's caption.
        if (name == QLatin1String("lblColorShadow_SubtitleTip"))
            return m_text(QStringLiteral("lblColorStroke_SubtitleTip"), QStringLiteral("Colour"));
        return m_text(name, captionFallback(name));
    };
    // The flag given here is the one FillStyle and ShowFontSize raise while they write values into
    // the fields.
    m_fields = new tx::TTextStyleFields(pnSubtitleParam, tx::TTextStyleFields::Panel::Subtitle,
                                        m_bIsSettingCtrlValue, hooks);
    m_fields->Fill(nullptr);

    m_posTip = PropertyTipLabel(pnSubtitleParam, QStringLiteral("lblSubtitlePosTip"));
    pnSubtitlePos = new QWidget(pnSubtitleParam);
    pnSubtitlePos->setObjectName(QStringLiteral("pnSubtitlePos"));
    auto* pos = new QHBoxLayout(pnSubtitlePos);
    pos->setContentsMargins(0, 0, 0, 0);
    // Builds one coordinate: label, edit field, plus and minus buttons. Text and tooltip both
    // start at 0, so a new field counts as committed.
    auto field = [&](const char* name, const char* up, const char* down, const QString& label) {
        pos->addWidget(new QLabel(label, pnSubtitlePos));
        auto* e = new QLineEdit(pnSubtitlePos);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(5);
        e->setFixedWidth(64);
        e->setText(QStringLiteral("0"));
        e->setToolTip(QStringLiteral("0"));
        e->installEventFilter(this);
        connect(e, &QLineEdit::editingFinished, this, [this, e] { applyField(e); });
        pos->addWidget(e);
        for (auto [btnName, delta] : {std::pair{up, 1}, std::pair{down, -1}}) {
            auto* b = new QToolButton(pnSubtitlePos);
            b->setObjectName(QLatin1String(btnName));
            b->setText(delta > 0 ? QStringLiteral("+") : QStringLiteral("-"));
            // The step starts from what is typed now, not from the last accepted value: 12 typed
            // over an accepted 10 steps up to 13. Text that is not a number starts from the
            // accepted value, so it would step to 11.
            connect(b, &QToolButton::clicked, this, [this, e, delta = delta] {
                e->setText(QString::number(sub::PositionFieldValue(e->text(), e->toolTip()) + delta));
                applyField(e);
            });
            pos->addWidget(b);
        }
        return e;
    };
    m_edX =
        field("edSubtitlePos_X", "btnSubtitlePosXValueUp", "btnSubtitlePosXValueDown", QStringLiteral("X"));
    m_edY =
        field("edSubtitlePos_Y", "btnSubtitlePosYValueUp", "btnSubtitlePosYValueDown", QStringLiteral("Y"));
    QPushButton* reset = button("btnResetSubtitlePos", QStringLiteral("Bottom"));
    reset->setParent(pnSubtitlePos);
    pos->addWidget(reset);
    pnSubtitlePos->adjustSize();

    m_styleTip = PropertyTipLabel(m_styleContent, QStringLiteral("lblSubtitleStyleTip"));
    m_styles = new QListWidget(m_styleContent);
    m_styles->setObjectName(QStringLiteral("sbSubtitleStyle"));
    m_styles->setViewMode(QListView::IconMode);
    m_styles->setIconSize(QSize(106, 82));
    m_styles->setResizeMode(QListView::Adjust);
    m_styles->setMovement(QListView::Static);
    m_styles->setSpacing(6);
    m_styles->setContextMenuPolicy(Qt::NoContextMenu);
    // The page scrolls; the tile list shows all its tiles.
    m_styles->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_styles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Mouse presses on an item view arrive at its viewport, so the filter that looks for the close
    // box has to sit there and not on the list.
    m_styles->viewport()->installEventFilter(this);
    auto* styleButtons = new QHBoxLayout;
    QPushButton* save = button("btnSaveSubtitleStyle", QStringLiteral("Save as preset"));
    m_btnApplyAll = button("btnApplyToAllSubtitle", QStringLiteral("Apply to all subtitles"));
    m_btnApplyAll->setEnabled(false);
    styleButtons->addWidget(save);
    styleButtons->addStretch();
    styleButtons->addWidget(m_btnApplyAll);
    sl->addLayout(styleButtons);
    m_pages->addWidget(style);

    connect(m_tabEdit, &QPushButton::clicked, this, &TSubtitlePanel::ShowEditTab);
    connect(m_tabStyle, &QPushButton::clicked, this, &TSubtitlePanel::ShowStyleTab);
    connect(ok, &QPushButton::clicked, this, &TSubtitlePanel::closeRequested);
    connect(insert, &QPushButton::clicked, this, &TSubtitlePanel::insertRequested);
    connect(load, &QPushButton::clicked, this, &TSubtitlePanel::loadFileRequested);
    connect(exp, &QPushButton::clicked, this, &TSubtitlePanel::exportRequested);
    connect(reset, &QPushButton::clicked, this, &TSubtitlePanel::resetPositionRequested);
    connect(save, &QPushButton::clicked, this, &TSubtitlePanel::saveStyleRequested);
    connect(m_btnApplyAll, &QPushButton::clicked, this, &TSubtitlePanel::applyToAllRequested);
    // The list has already moved its own selection by the time of a click, so only the number is
    // stored here, without going through SelectStyle.
    connect(m_styles, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int i = m_styles->row(item);
        m_selectedStyle = i;
        emit styleTileClicked(i);
    });
    ShowEditTab();
}

// Without a focus policy the button leaves the focus where it was, so clicking it does not end
// editing in a position field. The object name is also the key of the caption's text.
QPushButton* TSubtitlePanel::button(const char* name, const QString& caption) {
    auto* b = new QPushButton(m_text(QLatin1String(name), caption), this);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Places the page from top to bottom: style fields, position row, preset caption, tiles. Each part
// starts from the bottom of the one before, so the order of the steps must stay.
void TSubtitlePanel::layoutStyle() {
    using tx::panel::s;
    // The viewport's event filter is installed before the fields and the tile list exist, so a
    // resize can arrive here early.
    if (!m_fields || !m_styles) // still being built
        return;
    const int w = std::max(1, m_stylePage->viewport()->width());
    const int labelLeft = s(30), fieldLeft = s(106);
    pnSubtitleParam->move(0, 0);
    pnSubtitleParam->resize(w, pnSubtitleParam->height());
    const int fieldsBottom = m_fields->PlaceRows(labelLeft, fieldLeft, s(37), w);
    // The position row: its caption in the label column, the fields from the field column.
    m_posTip->setText(
        m_text(QStringLiteral("lblSubtitlePosTip"), captionFallback(QStringLiteral("lblSubtitlePosTip"))));
    // The caption was just read again, so its size may have changed and must be settled before the
    // position row is aligned to it.
    m_posTip->adjustSize();
    m_posTip->move(labelLeft, fieldsBottom + s(22));
    pnSubtitlePos->adjustSize();
    // Centres the row on its caption: a caption at 300 with height 20 and a row of height 28 puts
    // the row at 300 + (20 - 28) / 2 = 296.
    pnSubtitlePos->move(fieldLeft, m_posTip->y() + (m_posTip->height() - pnSubtitlePos->height()) / 2);
    // QRect's bottom is the last row inside the rectangle, hence the + 1: top 296 and height 28
    // give bottom 323, and the next free row is 324.
    pnSubtitleParam->resize(w, pnSubtitlePos->geometry().bottom() + 1 + s(30));
    m_styleTip->setText(m_text(QStringLiteral("lblSubtitleStyleTip"),
                               captionFallback(QStringLiteral("lblSubtitleStyleTip"))));
    m_styleTip->adjustSize();
    m_styleTip->move(labelLeft, pnSubtitleParam->geometry().bottom() + 1 + s(4));
    // The tiles all shown: the list is as tall as its rows, the page scrolls.
    const int listTop = m_styleTip->geometry().bottom() + 1 + s(14);
    // The width has to be final before the items are laid out, as it decides how many tiles fit in
    // a row.
    m_styles->setGeometry(30, listTop, std::max(1, w - 30 - s(12)), std::max(m_styles->height(), 1));
    // Lays the items out at once; the rectangle read below would otherwise be that of an earlier
    // layout.
    m_styles->doItemsLayout();
    int listH = s(20);
    // The last tile lies in the lowest row. Its rectangle is relative to the viewport, so the
    // scroll offset is added back. With bottom 189, spacing 6, frame 1 and no scrolling the height
    // is 190 + 6 + 2 = 198. An empty list keeps s(20).
    if (m_styles->count() > 0)
        listH = m_styles->visualItemRect(m_styles->item(m_styles->count() - 1)).bottom() + 1 +
                m_styles->spacing() + 2 * m_styles->frameWidth() + m_styles->verticalScrollBar()->value();
    m_styles->resize(m_styles->width(), listH);
    m_styleContent->resize(w, m_styles->geometry().bottom() + 1 + s(10));
}

// Both fields are committed before the focus moves, so the focus loss finds text and tooltip
// already equal. When both hold new text, the first signal already carries both values, because
// Position reads the two fields.
void TSubtitlePanel::commitTypedValues() {
    // A press beside the fields commits what was typed into them and takes the focus from them.
    for (QLineEdit* e : {m_edX, m_edY})
        if (e->text() != e->toolTip())
            applyField(e);
    m_stylePage->setFocus();
}

void TSubtitlePanel::FillStyle(const RD_VE_TEXT_PARAM* p) {
    // The rollback restores the flag's previous value on leaving the scope, by an exception too,
    // so a fill inside another fill does not lower it early.
    QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
    m_fields->Fill(p);
}

void TSubtitlePanel::ShowFontSize(int size) {
    QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
    m_fields->edFontSize->SetValue(size);
}

void TSubtitlePanel::ShowEditTab() {
    m_tabEdit->setChecked(true);
    m_tabStyle->setChecked(false);
    m_pages->setCurrentIndex(0);
}

// The page is made current and its pictures are loaded before the layout, which measures the
// viewport and the rows as they then are.
void TSubtitlePanel::ShowStyleTab() {
    m_tabEdit->setChecked(false);
    m_tabStyle->setChecked(true);
    m_pages->setCurrentIndex(1);
    m_fields->LoadPictures();
    layoutStyle();
}

bool TSubtitlePanel::IsStyleTab() const {
    return m_pages->currentIndex() == 1;
}

// Setting text from code does not raise editingFinished, so a position coming from outside is not
// sent back as positionEdited. The tooltips change along with the text, which marks the values as
// accepted.
void TSubtitlePanel::SetPosition(int x, int y) {
    for (auto [e, v] : {std::pair{m_edX, x}, std::pair{m_edY, y}}) {
        e->setText(QString::number(v));
        e->setToolTip(QString::number(v));
    }
}

QPoint TSubtitlePanel::Position() const {
    return QPoint(sub::PositionFieldValue(m_edX->text(), m_edX->toolTip()),
                  sub::PositionFieldValue(m_edY->text(), m_edY->toolTip()));
}

// With 120 accepted, typing a lone minus sign puts 120 back. The signal goes out even if the value
// did not change, so receivers must cope with repeats.
void TSubtitlePanel::applyField(QLineEdit* field) {
    // A text that is not a number gives back the last accepted value.
    const int v = sub::PositionFieldValue(field->text(), field->toolTip());
    field->setText(QString::number(v));
    field->setToolTip(QString::number(v));
    emit positionEdited(Position());
}

// Returning true swallows the event; whatever is not handled here goes on to its widget.
bool TSubtitlePanel::eventFilter(QObject* o, QEvent* e) {
    if ((o == m_edX || o == m_edY) && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        auto* field = static_cast<QLineEdit*>(o);
        const QString t = k->text();
        const bool editKey = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete ||
                             k->key() == Qt::Key_Left || k->key() == Qt::Key_Right ||
                             k->key() == Qt::Key_Home || k->key() == Qt::Key_End || k->key() == Qt::Key_Tab;
        // Enter commits the value and stops here, so it cannot travel on to a parent widget.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            applyField(field);
            return true;
        }
        // Editing keys, keys without text and Ctrl shortcuts pass unchecked. Pasted text therefore
        // is not filtered by key, and is read as a number only when the field is applied.
        if (editKey || t.isEmpty() || (k->modifiers() & Qt::ControlModifier))
            return false;
        const QString rest =
            field->hasSelectedText() ? QString(field->text()).remove(field->selectedText()) : field->text();
        // Input of more than one UTF-16 unit, such as an emoji, is refused along with characters
        // the rule rejects.
        if (t.size() != 1 || !sub::PositionFieldAccepts(rest, t.at(0))) {
            QApplication::beep();
            return true;
        }
    }
    // The event is not swallowed, as the scroll area needs it too. A layout that brings in the
    // vertical scroll bar can narrow the viewport and so lead here once more, at the new width.
    if (m_stylePage && o == m_stylePage->viewport() && e->type() == QEvent::Resize)
        layoutStyle();
    if (m_styles && o == m_styles->viewport() && e->type() == QEvent::MouseButtonPress) {
        // A user tile's close box: its top right corner.
        auto* m = static_cast<QMouseEvent*>(e);
        if (QListWidgetItem* item = m_styles->itemAt(m->position().toPoint())) {
            const int i = m_styles->row(item);
            const QRect r = m_styles->visualItemRect(item);
            // The row is checked against m_tiles before it is used as an index. For a tile whose
            // right edge is pixel 105 the box covers 89 to 105, both included.
            if (i >= 0 && i < m_tiles.size() && m_tiles.at(i).user &&
                QRect(r.right() - 16, r.top(), 17, 17).contains(m->position().toPoint())) {
                // A receiver may rebuild the tiles during this signal, which destroys the item, so
                // nothing may use it afterwards. Swallowing the press also keeps it from selecting
                // the tile.
                emit deleteUserStyleRequested(i);
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

// Replaces the whole set of tiles. The list is refilled in the order of the given tiles, which
// keeps row i and m_tiles[i] the same tile.
void TSubtitlePanel::SetStyleTiles(const QList<SubtitleStyleTile>& tiles) {
    m_tiles = tiles;
    m_styles->clear();
    for (const SubtitleStyleTile& t : tiles) {
        QIcon icon = tileIcon(t);
        if (t.user) { // the close box
            QPixmap pm = icon.pixmap(106, 82);
            QPainter p(&pm);
            // Placed from the pixmap's real width, which may be less than 106. At 106 the box
            // starts at 90 and the cross runs from 94 to 102.
            p.fillRect(QRect(pm.width() - 16, 0, 16, 16), QColor(0, 0, 0, 160));
            p.setPen(QPen(Qt::white, 2));
            p.drawLine(pm.width() - 12, 4, pm.width() - 4, 12);
            p.drawLine(pm.width() - 4, 4, pm.width() - 12, 12);
            icon = QIcon(pm);
        }
        // Passing the list as parent appends the item and gives the list its ownership.
        auto* item = new QListWidgetItem(icon, t.name, m_styles);
        item->setToolTip(t.name);
    }
    // The selection is kept by number, not by tile: 5 stays 5 while at least six tiles remain, and
    // otherwise becomes none.
    if (m_selectedStyle >= tiles.size())
        m_selectedStyle = -1;
    SelectStyle(m_selectedStyle);
    layoutStyle();
}

// An index out of range means no selection, stored as -1. No signal of the panel follows, since
// only a user's click on a tile is connected to one.
void TSubtitlePanel::SelectStyle(int index) {
    m_selectedStyle = index >= 0 && index < m_tiles.size() ? index : -1;
    m_styles->setCurrentRow(m_selectedStyle);
    if (m_selectedStyle < 0)
        m_styles->clearSelection();
}

void TSubtitlePanel::SetApplyToAllEnabled(bool enabled) {
    m_btnApplyAll->setEnabled(enabled);
}
