#pragma once
// Editing the timeline: adding materials by the placement rules, moving, trimming,
// splitting, deleting, muting, copying and pasting, moving a selection by a typed offset,
// and undo and redo. Plain code over the rows and items: no widget; the engine and the
// panels beside the timeline are reached through TimelineEngine and TimelineHost.
//
// Every request either succeeds whole or changes nothing, and a request that changes
// something records exactly one undo step. Rules kept by every request (see ModelCheck):
// no two items of a row overlap, the main row stays packed from 0, moves never change an
// item's length, locked rows are never written.
#include "timeline/TrackRows.h"
#include "timeline/UndoStore.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <map>
#include <optional>
#include <random>

class QTimer;

namespace tl {

// A material of the media library or the online catalogue, as the timeline takes it.
struct MaterialTile {
    int32_t FnType = Material_TYPE_VIDEO; // the material kind (a row type code)
    TAddVideoInfo FAddVideoInfo;
    QString FstrDisplayText;
    QString strMaterialPath;
    QString strMaterialType;
    TMaterialNetInfo MaterialNetInfo;
    // An opening or closing title: a text of the online categories "41" or "42"; it
    // behaves like a clip of the main row.
    bool IsTextHeadOrEnd() const {
        return FnType == Material_TYPE_TEXT && (MaterialNetInfo.strCategory == QLatin1String("41") ||
                                                MaterialNetInfo.strCategory == QLatin1String("42"));
    }
};

// Waits for a file to appear, in steps of at most 500 ms with the event loop running, for at
// most limitMs; false when it did not.
bool waitForFile(const QString& file, int limitMs);

// Online category of openings: they go first on the main row.
inline constexpr int32_t Material_TYPE_VIDEOHEAD = 22;

// What a live edit of an item gives besides its settings (TimelineEditor::LiveEditSettings).
struct LiveEdit {
    const SLIDE_RECT* rc = nullptr;                        // the picture's rectangle
    const std::vector<KEYFRAME_DATA>* keyFrames = nullptr; // the item's keyframes
    const TVideoItem* timing = nullptr;                    // its times on the timeline and in the source
    const TAudioEqState* eq = nullptr;                     // its equalizer
};

// The pictures drawn for one text of an item (TimelineEditor::TakeTextPictures): the file its
// caption shows (small) and the one the export uses (big).
struct DrawnTextPicture {
    TImageVideo* item = nullptr;
    int textIndex = -1;
    QString small, big;
};

// A loaded project's row, handed to TimelineEditor::LoadRows: its kind and switches, and its items
// as the project file gives them (built by the loader, on no row yet).
struct LoadedRow {
    int32_t type = 0;
    bool used = true, locked = false, muted = false;
    std::vector<std::unique_ptr<TImageVideo>> items;
};

class TimelineEditor {
public:
    explicit TimelineEditor(TimelineRows& rows);
    ~TimelineEditor();
    TimelineEditor(const TimelineEditor&) = delete;
    TimelineEditor& operator=(const TimelineEditor&) = delete;

    TimelineRows& rows() { return m_rows; }
    // ms per pixel, shared with the items (the view's m_fTimeRatio).
    void setTimeRatio(double* ratio) { m_pTimeRatio = ratio; }
    double timeRatio() const { return *m_pTimeRatio; }
    // A loaded project's main row packed as every edit keeps it (each clip where the one before
    // ends, an offline clip keeping its length), before the engine is built from it. Not an edit:
    // no undo step. True when a start changed.
    bool PackLoadedMainRow();
    // A loaded project's rows onto the emptied timeline, top to bottom (the first row of a kind may
    // exist already: the main row), each with its switches; the items of a hidden row are marked
    // unused. The rows stand in the order given, as the user left them. Not an edit: no undo
    // step, and the engine is built from the rows afterwards. Returns the rows in the order given.
    QList<PTimeLineItem> LoadRows(std::vector<LoadedRow> loaded);
    // The project's picture shape changed: the item takes its place refitted to the new shape (the
    // picture's rectangle, the texts with their new pictures), each when given. Not an edit: no
    // undo step (the steps of the old shape are freed), and the caller builds the item's engine
    // objects anew. False for an item not on its row.
    bool PlaceForNewShape(TImageVideo* item, const SLIDE_RECT* rect, const TArrTextInfo* texts);

    // ---- adding materials
    bool GetIsCanAddMaterial(const MaterialTile* img) const;
    // nDestLineType -1: by kind; pDestItem null: choose the row; nAddTime -1: at the play
    // head (a time here, µs, where the original passes pixels). Returns the new item.
    TImageVideo* AddMaterialToTimeLine(const MaterialTile* img, int nDestLineType, bool bRefreshPreview,
                                       bool bSeekToEnd, PTimeLineItem pDestItem, int64_t nAddTime);
    // Adds several tiles (a multiple add or drop): non-audio tiles end to end from the drop
    // time, then audio tiles at the drop time. Returns how many were added.
    int AddSelectLocalMaterialToTimeLine(const QList<MaterialTile>& tiles, PTimeLineItem pDragOnItem,
                                         bool bAddToPictureLine, int64_t nAddTime);
    // A tile dropped on a row: an item at the start (off the main row the nearest free
    // place), or on the main row inserted at the index (-1: appended). The engine's result
    // is checked: a material it refuses leaves the timeline as it was. One undo step.
    TImageVideo* DropMaterialOnRow(const MaterialTile& img, PTimeLineItem row, int64_t nStart, int nIndex);
    // Builds an item and puts it into the row's list (no engine, no undo step).
    TImageVideo* AddTimeLineTiem(int64_t nStartTime, const MaterialTile& img, PTimeLineItem pItem,
                                 int nInsertIndex);
    // Rebuilds an item from saved values (project loading). A missing media file does not
    // drop the item: it comes back offline, shows that, and is saved again as it was.
    TImageVideo* AddTimeLineTiem_ByInfo(int nMaterialType, PTimeLineItem pItem,
                                        const TAddVideoInfo& AddVideoInfo, const TVideoItem& VideoItemInfo,
                                        const QString& strDisplayText, const QString& strMaterialType,
                                        const QString& strMaterialPath);
    // Re-homes an item onto another row (engine objects rebuilt for the new row type): onto
    // the main row at nIndex (-1: appended), elsewhere at nStart (-1: its own start) or the
    // nearest free place. A clip keeps its zoom items. One undo step.
    TImageVideo* MoveVideoTimeLineItem(PTimeLineItem pOldItem, PTimeLineItem pNewItem, TImageVideo* imgVideo,
                                       int nIndex = -1, int64_t nStart = -1);

    // ---- subtitles from a file (TimelineEditorImport.cpp)
    struct SubtitleCueItem {
        int64_t nStart = 0, nEnd = 0; // timeline µs
        QString words;                // the cue's words, exactly as the file gives them
        int position = 0; // where the file places the words, 1..9 as on a keypad; 0 the style's place
    };
    struct SubtitleImport {
        QList<TImageVideo*> items; // one per cue, in cue order
        int nOnFurtherRows = 0;    // cues that met a subtitle on the first row and went further down
    };
    // Every cue becomes a subtitle item at its own time: on firstRow when the time is free there,
    // else on the next subtitle row where it is (a new row when none is), so overlapping cues keep
    // their times; the words of a cue stand clear of those it overlaps at the same place (stacked
    // above them, below them when the file puts the words at the top). Each item takes the texts
    // with its words in text 0 (empty words keep the
    // template's placeholder). One undo step for the whole file; no engine objects yet: captions
    // follow once the texts' pictures exist. The cost of a cue does not grow with the cues
    // already on the rows (a sorted index of each row's spans). progress(done) is called after
    // every batch of cues; false stops there, and what was made stays (still one step).
    SubtitleImport ImportSubtitleItems(const MaterialTile& tile, PTimeLineItem firstRow,
                                       const TArrTextInfo& texts, const QList<SubtitleCueItem>& cues,
                                       const std::function<bool(int done)>& progress = {});

    // ---- a microphone recording (TimelineEditorRecord.cpp)
    // The growing item of a recording: on a new music track from nStart (µs), 1 px wide, without
    // engine objects or undo step. Null when no track could be added.
    TImageVideo* AddRecordingItem(const QString& strFile, int64_t nStart);
    // The recording's length so far (ms): the item's record and width follow it.
    void GrowRecordingItem(TImageVideo* item, int64_t nRecordMs);
    // The recording ended with a file of the given record: the item takes its length, gets its
    // engine objects and one undo step (an add). False when the engine refused it: the item and
    // its empty track are then gone, as DropRecordingItem does.
    bool FinishRecordingItem(TImageVideo* item, const TAddVideoInfo& info);
    // Takes an unfinished recording item off again, with its track when that is left empty.
    void DropRecordingItem(TImageVideo* item);

    // The temporary, invisible item with which a library material is previewed in place
    // (main row, at nStartTime); no undo step. The editor owns it until the next preview or
    // RemovePreviewMaterial. Null when nothing could be built.
    TImageVideo* AddPreviewMaterialToTimeLine(const MaterialTile* img, int64_t nStartTime);
    void RemovePreviewMaterial();
    // Lets the preview item go whose engine objects the caller has already removed.
    void ForgetPreviewMaterial() { m_preview.reset(); }
    TImageVideo* PreviewMaterial() const { return m_preview.get(); }

    // ---- placement helpers (times in µs)
    // The first unlocked row of the type where [start, start + total) is free.
    PTimeLineItem GetAutoAddToTimeLine(int64_t nStartTime, int64_t nTotalTime, int nLineType) const;
    // Start on a row for the play head: the end of the item under it, else the play head.
    int64_t GetAutoAddPos(PTimeLineItem pItem) const;
    // Paste start on a row: past the items at the time that would collide; false when the
    // row holds nothing there (start unchanged).
    bool CheckCopyItemTimePos(int64_t nTotalTime, PTimeLineItem pItem, int64_t& nStartTime) const;
    // The default row of a dragged tile (may create one).
    PTimeLineItem GetDefaultTimeLine(const MaterialTile* img);
    // The nearest free start for len on a row (ignore: an item that is moving).
    std::optional<int64_t> FreeStartOnRow(PTimeLineItem row, int64_t wanted, int64_t len,
                                          const QSet<const TImageVideo*>& ignore = {}) const;

    // ---- editing; each returns false and changes nothing when it cannot be done
    // Transitions and zoom items among them leave their clips (with a clip of the list they
    // leave anyway).
    bool DeleteItems(const QList<TImageVideo*>& items);
    // Moves an item off the main row to a start on a row of its type (same length).
    bool MoveItem(TImageVideo* item, PTimeLineItem toRow, int64_t nNewStart);
    // Main row: moves a clip to another place in the list (the swap rule gives it).
    bool MoveMainClip(TImageVideo* clip, int nNewIndex);
    // Takes an edge to a time within the source, the speed and the neighbours.
    bool TrimItem(TImageVideo* item, bool bLeftEdge, int64_t nEdgeTime);
    bool SplitItem(TImageVideo* item, int64_t nTime);
    // Moves a clip's sound to a new music item of the same timing (a free music row, made
    // when none is free); the clip keeps its picture and plays silent. Returns the item.
    TImageVideo* SplitItemAudio(TImageVideo* item);
    // Freeze frame: a 4 s still of the clip's frame at nTime (a JPEG in the freeze-frame
    // folder) between the clip and its remainder, which moves back by 4 s. One undo step.
    // Refused at the clip's very ends, for pictures, when no frame can be taken or saved,
    // and off the main row when the remainder would meet the next item. Returns the still.
    TImageVideo* FreezeFrame(TImageVideo* item, int64_t nTime);
    // The frame shown for a source time of an item (freeze frame); the engine's by default.
    std::function<QImage(const TImageVideo* item, int64_t nCutTime)> freezeFrameSource;
    // Configuration folder that holds "FreezeFrame/" (empty: the program's).
    QString freezeFrameConfigDir;

    // ---- transitions and zoom items (transitions hang on main-row clips)
    // A library transition onto the clip(s) the rules choose (selection, play head, the first
    // of two, never the last alone); toasts when none. One undo step. Returns the last made.
    TImageVideo* AutoAddTrans(const MaterialTile* img);
    // Puts the transition on one clip: one undo step; with bRefreshTimeLine it is selected and
    // the play head goes to it.
    TImageVideo* AddTransToDestVideo(const MaterialTile* img, TImageVideo* DestVideo, bool bRefreshTimeLine);
    // Builds the transition item on the clip (a previous one's duration is kept); no undo step.
    TImageVideo* AddTransToLineTime(const MaterialTile* img, TImageVideo* DestVideo);
    // From saved values (project loading); null when the file is missing.
    TImageVideo* AddTransToLineTime_ByInfo(const QString& strTransFile, const QString& strTransCover,
                                           const QString& strDisplayText, const QString& strMaterialType,
                                           int64_t nStart, int64_t nEnd, TImageVideo* DestVideo);
    // A transition's new length, at most the longest its clips allow and centred on their cut,
    // as one undo step; false when the length stays as it was.
    bool SetTransDuration(TImageVideo* trans, int64_t nDuration);
    // The transition-length slider of an open panel moved: the transition takes the length (limited
    // and centred as above) within the open live step, which holds its clip as it was before; the
    // panel's OK records it once (CloseLiveStep), its Cancel puts it back (CancelLiveStep). False
    // when the length stays as it was or the clip cannot change.
    bool LiveTransDuration(TImageVideo* trans, int64_t nDuration);
    // Every main-row transition takes the length (each limited and centred as above), as one
    // undo step; returns how many changed.
    int SetAllTransDuration(int64_t nDuration);
    // Every main-row picture (not a text) takes the length from its start, as one undo step; the
    // row is packed again, the items over its clips move with them and transitions are kept
    // within what the new lengths allow. Returns how many changed.
    int SetAllPictureLength(int64_t nLength);
    // A copy of a transition item for another clip (paste).
    TImageVideo* CopyTransToLineTime(TImageVideo* imgTrans, TImageVideo* DestVideo);
    // A zoom item on the clip (times relative to the clip). With bRePos (the zoom command) it is
    // pushed past the clip's other zoom items and recorded as one undo step. edit, when given, is
    // the new zoom's record (the zoom window's result). Null when no length is left.
    TImageVideo* AddScaleToLineTime(TImageVideo* DestVideo, int64_t nStartTime, int64_t nLength,
                                    const SLIDE_RECT& rcMediaPos, bool bRePos,
                                    const TVideoEditInfo* edit = nullptr);
    // A zoom item moved or stretched within its clip (start relative to the clip, at least the
    // shortest item's length), as one undo step; false when nothing changed.
    bool SetScaleTime(TImageVideo* scale, int64_t nStart, int64_t nLength);
    // Transitions show only between main-row clips; none on picture-in-video rows.
    void RefreshMainVideoTransWhenChange();
    void RefreshPIPVideoTransWhenChange();
    // Random transitions between all main-row clips (not after the last, none on titles), one
    // undo step. A tile whose file is not local yet is downloaded (startDownload) and waited
    // for in 500 ms steps, the window kept alive, for at most waitLimitMs; a tile that does
    // not arrive in time is skipped. Returns how many transitions were put.
    int btnRandomTransClick(const QList<MaterialTile>& tiles,
                            const std::function<void(const MaterialTile&)>& startDownload = {},
                            int waitLimitMs = kTransDownloadWaitMs);
    static constexpr int kTransDownloadWaitMs = 30000;
    // The random generator is seeded once, at construction; tests seed it themselves.
    void seedRandom(uint32_t seed) { m_random.seed(seed); }

    // Mutes or unmutes with the item's own volume; one undo step.
    bool SetItemMute(TImageVideo* item, bool bMute);
    // A row's show or mute switch (the header's buttons; no undo step): the row's items follow in
    // the preview at once. The toast text key of the new state.
    QString SwitchRowShown(PTimeLineItem row);
    QString SwitchRowMute(PTimeLineItem row);
    // Replaces an item's edit settings (one edit step). A new speed of a main-row clip
    // changes its length; the row is packed again and the items on it follow. keyFrames, when
    // given, replace the item's keyframes in the same step.
    bool EditItem(TImageVideo* item, const TVideoEditInfo& info,
                  const std::vector<KEYFRAME_DATA>* keyFrames = nullptr);
    // A control of an item's edit panel moved (a slider held, a tile picked, the picture placed,
    // a speed typed): the item's record takes the settings at once, within the open live step
    // (opened at the first change, holding the item as it was before it; see LiveEditTexts), and
    // the engine mirrors them through the composition's one settings step, so that the player shows
    // what the panel's OK keeps (CloseLiveStep) and its Cancel puts back (CancelLiveStep).
    // Given, the live edit also takes the picture's rectangle, the keyframes, the equalizer, and a new timing
    // of the item: a new length (a speed) packs the main row again and moves the items on the clips after it,
    // each change counted from the places before the step's first one. False for an item no longer on its
    // row, or a new length on a locked row (nothing changes then).
    bool LiveEditSettings(TImageVideo* item, const TVideoEditInfo& info, const LiveEdit& with = {});

    // ---- keyframes (TimelineEditorKeyFrames.cpp), text pictures and new texts (TimelineEditorTexts.cpp)
    // The keyframe tab or the player's frame changed an item's keyframes (one added at the
    // play-head, deleted or reset, a value typed, the picture dragged, scaled or turned): the item
    // takes the whole list within the open live step (opened at the first change, holding the item
    // as it was before it), the keyframe at index selected is the selected one (-1: none), and the
    // engine mirrors the item at once. The panel's OK records the step once (CloseLiveStep), its
    // Cancel puts the keyframes of before back (CancelLiveStep). False for an item not on its row.
    bool LiveEditKeyFrames(TImageVideo* item, const std::vector<KEYFRAME_DATA>& frames, int selected);
    // Pictures drawn for texts as they stand (by the text room, or off the GUI thread by the subtitle
    // job): each text takes its files, and every item named gets its captions made again from the
    // pictures its texts now name, in one announcement however many items there are (a resized
    // player redraws every subtitle). Not an undo step and no change of the project: the pictures
    // follow from the texts, which stay as they are, and are drawn again for texts that undo brings
    // back. A picture for a text its item does not have is skipped; false when none was taken.
    bool TakeTextPictures(const std::vector<DrawnTextPicture>& drawn);
    // A text window over the player began or stopped standing in for an item's captions (the text
    // panel or the subtitle panel opened on it, or left it): the engine shows or hides them as
    // TimelineHost::TextWindowStandsIn now says. No record changes.
    void TextWindowsChanged(TImageVideo* item);
    // A text item just put on its row (a library tile, a new subtitle) takes the texts read from
    // its style file: no undo step of its own, as the item's adding is the step that undo takes
    // back whole. False for an item not on its row.
    bool TakeNewTexts(TImageVideo* item, const TArrTextInfo& texts);

    // An edit made on the player (the overlay moved, resized or turned the picture): one undo
    // step that brings back the rectangle and settings the item had before. False when nothing
    // changed (no empty step is recorded).
    bool RecordItemEdit(TImageVideo* item, const SLIDE_RECT& rcBefore, const TVideoEditInfo& infoBefore);
    // A full edit step of the item as it is now, not recorded: panels that keep their own steps
    // until they close (the text panel) collect these and hand them over with AppendSteps.
    std::unique_ptr<TActionStep> EditStepOf(TImageVideo* item) const;
    // The steps go onto the undo list in their order (empty ones are dropped); the redo list
    // empties when any went on.
    void AppendSteps(TActionList& steps);
    // Moves the items (none of the main row) by an offset, all or none (TfrmMoveTime).
    bool MoveSelectMaterial(const QList<TImageVideo*>& items, int64_t nOffset);
    // Earliest start (bMax) or latest end of the selected items; -1 when none is selected.
    int64_t GetSelectMaterialCanMoveTime(bool bMax) const;
    // The typed move of the selection (ms): held so that nothing goes before 0 or past the
    // project end; the play head moves by the same distance. False when nothing moved.
    bool MoveSelectMaterialBy(bool bMovePre, int64_t nTypedMs);
    // Copy keeps the records only; paste builds new items: main-row clips after the clip under
    // the play head, the others at nTime (-1: the play head). last: the last item made.
    void CopyItems(const QList<TImageVideo*>& items);
    bool CanPaste() const { return !m_copied.isEmpty(); }
    void ClearCopyList() { m_copied.clear(); } // the project closed: nothing left to paste
    int PasteItems(int64_t nTime, TImageVideo** last = nullptr);
    bool CutItems(const QList<TImageVideo*>& items);

    // ---- selection
    // The selected items of the rows; withChildren adds selected transitions and zoom items, each
    // before the clip it hangs on.
    QList<TImageVideo*> SelectedItems(bool withChildren = false) const;
    void UnSelectedVideoTimeLineItem(TImageVideo* imgIgnore);
    void SelectedAllVideoTimeLineItem();
    // Selects the items of unlocked rows whose bounds meet the band (canvas pixels).
    int SelectInRect(const QRect& band);

    // ---- live steps: an edit made while a control moves (a subtitle typed or placed, a style
    // applied to all subtitles) is one undo step, opened at its first change and merged while it
    // goes on; it is recorded by CloseLiveStep, or before the next request, undo or redo.
    // The item's texts take the given ones within the open live step; false when nothing is
    // recorded (an item not on its row, or texts that look the same: new pictures of them are
    // kept without a step). The engine's captions are the caller's to rebuild.
    bool LiveEditTexts(TImageVideo* item, const TArrTextInfo& texts);
    // The item's texts take those of a panel that records its own steps (EditStepOf before each
    // change, AppendSteps on OK) or drops them (Cancel puts the texts of the opening back): no step
    // here. The engine's captions are the caller's to rebuild. False for an item not on its row.
    bool TakePanelTexts(TImageVideo* item, const TArrTextInfo& texts);
    // Records the open live step; nothing when none is open.
    void CloseLiveStep();
    // Puts back everything the open live step holds, as it was before its first change, and drops
    // the step (nothing is recorded). False when none is open.
    bool CancelLiveStep();
    bool LiveStepOpen() const { return m_liveStep != nullptr; }
    bool LiveStepHolds(const TImageVideo* item) const { return item && m_liveItems.contains(item->Serial()); }

    // ---- undo and redo
    bool btnRebackClick();  // undo
    bool btnRecoverClick(); // redo
    bool CanUndo() const { return !g_ListAction.empty() || m_liveStep; }
    bool CanRedo() const { return !g_ListRecover.empty(); }
    // Steps on the undo stack: where the history stands (an undo takes one, a redo or an edit
    // adds one).
    int UndoDepth() const { return int(g_ListAction.size()); }
    // True while an undo or redo is being carried out.
    bool IsApplyingStep() const { return m_bApplying; }
    void FreeActionSteps();    // both stacks (project closed)
    TActionList g_ListAction;  // newest last
    TActionList g_ListRecover; // newest last

    // Called after every finished request (tests run the model check here).
    std::function<void()> afterEdit;
    // Called when a finished request has laid the rows out again: rows may have come or gone and
    // the others moved, so the view draws its track headers and rows anew and fits its scrolling.
    std::function<void()> rowsLaidOut;
    // Called for each item whose settings undo or redo put back (the picture's place and angle
    // then reach the engine).
    std::function<void(TImageVideo*)> onItemRestored;
    // Called for a text item put on a row from a library tile, before its captions are made: it
    // reads the item's texts from its style file (a tile carries none of its own).
    std::function<void(TImageVideo*)> readNewTexts;
    // The texts of a text item that previews a library tile in place (on no row), read from its
    // style file with their pictures drawn, so that its captions show as the added item's would.
    std::function<TArrTextInfo(const TImageVideo&)> drawPreviewTexts;

private:
    // The rows of the list take the places they hold in the given order (a loaded project).
    void standInOrder(const QList<PTimeLineItem>& order);
    class Transaction;
    friend class Transaction;
    PTimeLineItem mainRow() const;
    TActionCell snapshot(TImageVideo* item, bool full, int indexHint = -1) const;
    void restore(TActionStep& step, TActionList& inverseList);
    bool applyStep(TActionList& from, TActionList& to);
    void push(std::unique_ptr<TActionStep> step);
    // Once the request is shown and the editor idle: the recorded steps' cells move out of the big
    // spare room into lists of their own size, and that room is made ready (its pages touched) for
    // a step over every item on the timeline. The next edit then finds its memory in place.
    void settleUndoCellsWhenIdle();
    void settleUndoCells();
    // Takes an item off its row and the engine; the caller owns it then.
    std::unique_ptr<TImageVideo> takeOff(TImageVideo* item);
    // A transition or zoom item off its clip, freed (the clip's full undo cell brings it back).
    void detachChild(TImageVideo* child);
    // The engine, the selection and the row link let go of an item already out of its row's list.
    // retimeOthers: the engine retimes the row's other items at once (not needed when the request
    // ends with finish, which retimes every row once).
    void detach(TImageVideo* item, bool retimeOthers = true);
    // Puts the item into the row's list at index (-1: appended); false when the engine refused
    // it (the item stays in the list: undo keeps what it puts back).
    bool putOn(std::unique_ptr<TImageVideo> item, PTimeLineItem row, int index, bool withEngine = true);
    // The item's engine objects for its row (CompositionPort::AddScene), after its picture took
    // its place on that row (placeOnRow); true without an engine.
    bool addToEngine(TImageVideo* item, int rowType);
    // A picture without a place of its own takes its row's default one (the engine bridge knows
    // the player's size); sounds, filters and overlays span the whole frame; texts keep theirs.
    static void placeOnRow(TImageVideo* item, int rowType);
    // putOn with the engine, for a new item: one the engine refuses leaves the row again and is
    // freed, and null comes back.
    TImageVideo* putOnOrDrop(std::unique_ptr<TImageVideo> item, PTimeLineItem row, int index);
    // The refusal clean-up: the item leaves its row's list and is freed.
    void dropRefused(TImageVideo* item);
    // A tile's new item on a row with its engine objects; a refused one leaves nothing behind
    // (empty rows it needed go too). Null then.
    TImageVideo* addTileOnRow(const MaterialTile& img, PTimeLineItem row, int64_t start, int index);
    void repackMain();
    void finish(PTimeLineItem row);
    // The request's changes to the engine bridge (its noted item changes; the timing of row, or of
    // every row, re-laid when retime): the end of every request, also of one that moved nothing.
    void announce(PTimeLineItem row, bool retime, bool length = false);
    void removeEmptyRows();
    // The part of an item from a source time on, as a new item (split, freeze frame).
    std::unique_ptr<TImageVideo> makeRightPart(TImageVideo* item, int64_t nStart, int64_t nEnd, int64_t nCut);
    TImageVideo* buildTrans(const MaterialTile& img, TImageVideo* DestVideo);
    int addTransitions(const QList<std::pair<const MaterialTile*, TImageVideo*>>& pairs, bool bSelectLast);
    std::unique_ptr<TImageVideo> buildItem(const MaterialTile& img, PTimeLineItem row, int64_t start);
    // Items of the text, filter, overlay and subtitle rows that follow the main-row clip
    // they start on: clip serial -> its start before the change and the items (touched).
    struct Follow {
        int64_t oldStart = 0;
        double oldSpeed = 1; // a speed change stretches the clip's followers with it
        QList<TImageVideo*> items;
    };
    using Followers = std::map<uint64_t, Follow>;
    // Only clips from fromIndex on move; only their followers are collected.
    Followers collectMainFollowers(Transaction& txn, int fromIndex) const;
    void followMainClips(const Followers& followers, const QSet<const TImageVideo*>& gone);

    TimelineRows& m_rows;
    double* m_pTimeRatio = nullptr;
    bool m_bApplying = false;              // the apply guard
    std::unique_ptr<QTimer> m_settleTimer; // settleUndoCells when the event loop is idle
    bool m_bAdding = false;                // g_bIsAddingMaterial
    struct Copied {
        int rowType = 0;
        TVideoItem v;
        TAddVideoInfo add;
        TVideoEditInfo edit;
        TArrTextInfo texts;
        SLIDE_RECT rc = {0, 0, 0, 0};
        int32_t kind = 0;
        QString path, type, display;
    };
    QList<Copied> m_copied;
    std::unique_ptr<TTimeLineItem> m_previewRow; // the animation row of an animation's preview item
    std::unique_ptr<TImageVideo> m_preview;      // the in-place preview item (on no row list)
    // The open live step's new timing of a main-row clip: the places before its first change.
    struct LiveRetimeState {
        uint64_t serial = 0; // the clip re-timed; 0: none
        Followers followers;
        QHash<uint64_t, std::pair<int64_t, int64_t>> before; // serial -> start, end
    };
    LiveRetimeState m_live;
    std::mt19937 m_random{std::random_device{}()};
    bool m_bRandomRunning = false; // one random job at a time
    // The open live step, made when missing, taking item as it is now unless it holds it already.
    // textsOnly: the change is one of texts and words (LiveEditTexts), which a close compares.
    void liveTouch(TImageVideo* item, bool textsOnly = false);
    std::unique_ptr<TActionStep> m_liveStep; // the open live step; null: none
    QSet<uint64_t> m_liveItems;              // the items it holds
    bool m_liveTextsOnly = false;            // every change of the open step was of texts
};

} // namespace tl
