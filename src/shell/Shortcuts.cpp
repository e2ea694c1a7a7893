/*
 * Turns one key press into a list of commands for the caller to carry out; nothing here acts on
 * the program itself. ProcessKey sets up a Router over the caller's description of the window
 * state, and route decides by focus and by the window in front whether the press goes to the
 * shortcut tables, to a rule of that window, or nowhere. The tables run in the order A, B, C until
 * one ends the search. Commands collect in the Result, and the caller's Clocks are the one thing
 * that lasts from press to press, to hold back repeats.
 */
#include "shell/Shortcuts.h"

namespace keys {

namespace {
// The bits that count in an exact match. Ctrl with the left button held differs from kCtrl alone,
// so Ctrl+S gives no save during a drag; bits outside the mask are ignored.
constexpr unsigned kModifierMask = kShift | kCtrl | kAlt | kLeftButton | kRightButton | kMiddleButton;

// A press is accepted when the interval has passed since the clock's last press
// (a clock still at 0 has never accepted one); it then takes the current time.
bool accept(int64_t& clock, int64_t now, int64_t interval) {
    // A refused press leaves the clock alone, so a held key gets through again once the interval
    // is over. With interval 500 and an accepted press at 1000, 1400 is refused and 1500 accepted;
    // had 1400 moved the clock, steady repeats would be blocked for as long as the key is down.
    if (clock != 0 && now - clock < interval)
        return false;
    clock = now;
    return true;
}

// How one table ended: a row acted (go on with the next table), a row's condition
// failed with "ends" (stop everything), or nothing matched (next table).
enum class Flow { Next, End };

// Lives for one press. It holds references to the caller's context and clocks and to the result
// being built, so it must not outlive ProcessKey, which fills the members in the order they are
// declared here.
struct Router {
    const Context& c;
    int vk;
    unsigned mods; // modifiers and mouse buttons held
    int64_t now;
    Clocks& clocks;
    Result& r;

    // Both parts are needed: editType alone says nothing while the panel is closed.
    bool textEditing() const { return c.editPanelOpen && c.editType == 4; }
    // Rows with modifiers match only the exact set; a held mouse button makes them miss.
    bool is(int key, unsigned set) const { return vk == key && (mods & kModifierMask) == set; }
    // Ignores modifiers and mouse buttons. A row using it must stand after the exact rows for the
    // same key, or it would take their presses.
    bool any(int key) const { return vk == key; }
    // Appends, so one press can give several commands, which stand in the list in the order they
    // were run.
    void run(Command cmd) {
        r.commands << cmd;
        r.handled = true;
    }
    // Decides what the arrow keys do in tableC: with one of these kinds selected they move the
    // item, otherwise they move the play position.
    bool movableItemSelected() const {
        return c.itemSelected &&
               (c.selectedItemKind == 0 || c.selectedItemKind == 1 || c.selectedItemKind == 10);
    }

    void togglePlay() {
        // With playType 1 the single player's own status counts, otherwise the timeline's. In
        // both, status 1 gives Pause and other values give Play.
        if (c.playType == 1)
            run(c.playStatusSingle == 1 ? Command::Pause : Command::Play);
        else
            run(c.playStatus == 1 ? Command::Pause : Command::Play);
    }

    // The first matching row wins. A row that acted still returns Next, which adds nothing, since
    // no press matches rows in two of the tables. End is for a row that matched but may not act
    // now; it leaves handled false and keeps the later tables from running.
    Flow tableA() {
        if (is(VK_S, kShift | kCtrl))
            run(Command::SaveAs);
        else if (is(VK_A, kShift | kCtrl))
            run(Command::CompressProject);
        else if (is(VK_I, kCtrl)) {
            if (c.editPanelOpen)
                return Flow::End;
            run(Command::ImportFiles);
        } else if (is(VK_A, kCtrl)) {
            if (c.editPanelOpen)
                return Flow::End;
            // Both conditions must hold for the material list to be selected; otherwise Ctrl+A
            // means the timeline.
            run(c.tabIndex == 0 && c.playType == 1 ? Command::SelectAllMaterial : Command::SelectAllTimeline);
        } else if (is(VK_Z, kCtrl))
            run(Command::Undo);
        else if (is(VK_B, kCtrl)) {
            // Without a possible split the press gives no command and stays unhandled, but the
            // search goes on, unlike the rows that return End.
            if (c.splitEnabled)
                run(Command::Split);
        } else if (is(VK_Y, kCtrl))
            run(Command::Redo);
        else if (is(VK_C, kCtrl) || is(VK_X, kCtrl) || is(VK_V, kCtrl)) {
            // While the words of a selected item are being edited, copy, cut and paste must not
            // act on the timeline item. The press ends here without a command.
            if (textEditing() && c.itemSelected)
                return Flow::End;
            run(vk == VK_C ? Command::Copy : vk == VK_X ? Command::Cut : Command::Paste);
        } else if (is(VK_S, kCtrl))
            run(Command::Save);
        else if (is(VK_O, kCtrl))
            run(Command::OpenProject);
        else if (is(VK_E, kAlt)) {
            if (c.editPanelOpen || !c.itemSelected)
                return Flow::End;
            run(Command::OpenEditPanel);
        } else if (is(VK_C, kAlt)) {
            if (!c.itemSelected || !c.cropEnabled)
                return Flow::End;
            run(Command::Crop);
        } else if (is(VK_S, kAlt)) {
            if (!c.itemSelected || !c.freezeFrameEnabled)
                return Flow::End;
            run(Command::FreezeFrame);
        } else if (any(VK_T)) {
            // This row takes T with other modifiers too, so text editing has to be ruled out
            // first, or typing a "t" would insert a subtitle.
            if (textEditing())
                return Flow::End;
            // The panel is opened before the insertion. With the panel hidden, one press gives
            // OpenSubtitlePanel and then InsertSubtitle; with it visible, only the second.
            if (!c.subtitlePanelVisible)
                run(Command::OpenSubtitlePanel);
            run(Command::InsertSubtitle);
        }
        return Flow::Next;
    }

    // Shift+Home and Shift+End must be tested before the plain rows, which accept the keys with
    // Shift held as well. The exact rows also work with the edit panel open, where the plain ones
    // end the search.
    Flow tableB() {
        if (is(VK_Z, kShift))
            run(Command::ZoomAuto);
        else if (is(VK_HOME, kShift))
            run(Command::SelectedHome);
        else if (is(VK_END, kShift))
            run(Command::SelectedEnd);
        else if (any(VK_HOME) || any(VK_END)) {
            if (c.editPanelOpen)
                return Flow::End;
            run(vk == VK_HOME ? Command::TimelineHome : Command::TimelineEnd);
        }
        return Flow::Next;
    }

    void deleteRule() {
        r.log << QStringLiteral("---------key = VK_DELETE");
        // The order of the tests is the order of precedence. A selected keyframe goes first, even
        // during a recording. The empty branches below stop the chain on purpose: while recording,
        // or while the text box is active, Delete gives no command and stays unhandled, so it
        // cannot fall through to deleting timeline items.
        if (c.itemSelected && c.keyframeSelected) {
            r.log << QStringLiteral("---------响应删除");
            run(Command::DeleteKeyFrame);
        } else if (c.recording) {
        } else if (textEditing() && c.textMemoActive) {
        } else if (c.editPanelOpen && c.editType == 2) {
            run(Command::DeleteMosaic);
        } else if (c.playType == 1 && !c.editPanelOpen) {
            run(Command::RemoveMaterials);
        } else if (c.playType != 0) {
        } else if (accept(clocks.lastDelete, now, 500)) {
            // Reached only with playType 0. The clock test stands last in the chain, so the clock
            // moves only for presses that do delete, and a held key removes items at most once in
            // 500 ms.
            run(Command::DeleteTimelineItems);
        }
    }

    void playPauseRule() {
        // An open audio preview takes Space before the clock is asked, so this toggle is neither
        // held back nor counted as a Space press.
        if (c.audioPreviewVisible) {
            run(Command::ToggleAudioPreview);
            return;
        }
        // During text editing Space belongs to the words, unless the focus is on the timeline.
        if (textEditing() && c.focus != Focus::TimelineScroll)
            return;
        // The equalizer branch of route uses the same clock, so a press there also holds back one
        // here for 200 ms.
        if (!accept(clocks.lastSpace, now, 200))
            return;
        togglePlay();
    }

    Flow tableC() {
        // Delete always ends the table, whether deleteRule found something to do or not.
        if (any(VK_DELETE)) {
            deleteRule();
            return Flow::End;
        }
        // Must precede the plain arrows, which match with Shift held too. Ctrl+Left has no row of
        // its own and so acts as plain Left.
        if (is(VK_LEFT, kShift) || is(VK_RIGHT, kShift)) {
            if (textEditing())
                return Flow::End;
            run(vk == VK_LEFT ? Command::BackSecond : Command::ForwardSecond);
        } else if (any(VK_LEFT) || any(VK_RIGHT)) {
            if (c.editPanelOpen)
                return Flow::End;
            if (movableItemSelected())
                run(vk == VK_LEFT ? Command::MoveItemLeft : Command::MoveItemRight);
            else
                run(vk == VK_LEFT ? Command::BackStep : Command::ForwardStep);
        } else if (is(VK_OEM_PLUS, kCtrl))
            run(Command::ZoomIn);
        else if (is(VK_OEM_MINUS, kCtrl)) {
            if (c.editPanelOpen)
                return Flow::End;
            run(Command::ZoomOut);
        } else if (any(VK_UP) || any(VK_DOWN)) {
            if (movableItemSelected())
                run(vk == VK_UP ? Command::MoveItemUp : Command::MoveItemDown);
            else
                run(vk == VK_UP ? Command::PreEditPos : Command::NextEditPos);
        } else if (any(VK_SPACE))
            playPauseRule();
        else if (is(VK_RETURN, kAlt)) {
            // The conditions hold for both directions, so this row does not leave full screen
            // during a recording either; the Esc row below has no such limit.
            if (c.recording || c.editPanelOpen)
                return Flow::End;
            run(c.maxPlayer ? Command::RestoreFullScreen : Command::FullScreen);
        } else if (is(VK_DIVIDE, kCtrl) || is(VK_OEM_2, kCtrl)) {
            // Takes the slash of the keypad and of the main keys. A running recording is stopped
            // first; otherwise text editing swallows the press, and Stop is given only when one of
            // the two players has a status other than 0.
            if (c.recording && c.hasRecorder)
                run(Command::StopRecording);
            else if (textEditing()) {
            } else if (c.playStatus != 0 || c.playStatusSingle != 0)
                run(Command::Stop);
        } else if (any(VK_ESCAPE)) {
            if (c.maxPlayer)
                run(Command::RestoreFullScreen);
        }
        return Flow::Next;
    }

    // The || skips tableB when tableA ended. What tableC returns no longer matters, as no table
    // follows it.
    void tables() {
        if (tableA() == Flow::End || tableB() == Flow::End)
            return;
        tableC();
    }

    void route() {
        // 1. Esc cancels the screen colour picker of an edit panel.
        if (vk == VK_ESCAPE && c.editPanelOpen && c.pickColorVisible) {
            // Tested before the front window is looked at, so Esc reaches the picker whichever
            // window is in front, and does not leave full screen with the same press.
            run(Command::CancelPickColor);
            return;
        }
        // A text field keeps the keys it types and edits with.
        if (c.focus == Focus::TextField && TextFieldOwnsKey(vk, mods))
            return;
        switch (c.front) {
        // 2. The main shortcut windows.
        case Front::Main:
        case Front::HalfTransLayer:
        case Front::PlayerUpLayer:
        case Front::Slip:
        case Front::PlayBar:
        case Front::MenuBar:
            tables();
            return;
        // 3. The equalizer window: Space only.
        case Front::Equalizer:
            // Other keys give no command here, even during text editing, because this case returns
            // before that test.
            if (vk != VK_SPACE)
                return;
            // Stopping a recording comes first and skips the clock, so it is not refused for
            // following another Space too closely.
            if (c.recording && c.hasRecorder) {
                run(Command::StopRecording);
                return;
            }
            if (textEditing() && c.focus != Focus::TimelineScroll)
                return;
            // The equalizer is raised after the play command, and only when the press was
            // accepted.
            if (accept(clocks.lastSpace, now, 200)) {
                togglePlay();
                run(Command::EqualizerToFront);
            }
            return;
        // 4. The crop and material window.
        case Front::MaterialChange:
            // Space toggles the clip without a clock. Delete is ignored while the clip plays, and
            // neither key reaches the tables.
            if (vk == VK_SPACE)
                run(c.materialClipPlaying ? Command::MaterialPause : Command::MaterialPlay);
            else if (vk == VK_DELETE && !c.materialClipPlaying)
                run(Command::MaterialDeleteRect);
            return;
        default:
            break;
        }
        // 5. Text editing: the tables, whatever window is in front.
        if (textEditing()) {
            // Only windows not dealt with above get here; the equalizer and the material window
            // have already returned.
            tables();
            return;
        }
        // 6. The recording panel.
        if (c.recordPanelOpen) {
            // Space stops a running recording before the tables could read it as play or pause. In
            // other cases it goes on to them.
            if (vk == VK_SPACE && c.recording && c.hasRecorder) {
                run(Command::StopRecording);
                return;
            }
            // Start and stop have separate clocks, so a recording begun at 10000 can be stopped at
            // 11000 if the last stop was long enough ago. A new start at 12000 is refused, being
            // only 2000 after the last one. A refused press returns at once.
            if (vk == VK_F5) {
                if (c.recording) {
                    if (!accept(clocks.lastRecordStop, now, 3000))
                        return;
                    run(Command::StopRecording);
                } else {
                    if (!accept(clocks.lastRecordStart, now, 3000))
                        return;
                    run(Command::StartRecording);
                }
            }
            // Other keys keep their usual meaning while the panel is open. After F5 this adds
            // nothing, as no table has a row for it.
            tables();
            return;
        }
        // 7. Anything else in front (start page, dialogs) keeps its keys.
        if (c.playBarExists && c.front == Front::PlayBar) {
            tables();
            return;
        }
        // No command has been given when this point is reached, and handled is still false.
        r.log << QStringLiteral("----------ProcessKeyDown Exit");
    }
};
} // namespace

bool TextFieldOwnsKey(int vk, unsigned modifiers) {
    // Mouse buttons are dropped: holding one does not change who owns the key.
    const unsigned keyMods = modifiers & (kShift | kCtrl | kAlt);
    // Tested before the modifiers, so these keys go on to the shortcuts with Shift or Ctrl as
    // well.
    if (vk == VK_ESCAPE || vk == VK_RETURN || (vk >= 112 && vk <= 135)) // Esc, Enter, F1-F24
        return false;
    if (keyMods & kAlt)
        return false;
    // Without Ctrl or Alt the field keeps the rest, including Space, Delete and the arrows, which
    // would otherwise play, delete or move.
    if (!(keyMods & kCtrl))
        return true;
    // With Ctrl: the field's own editing and caret keys.
    switch (vk) {
    // Shift is not looked at. In a field Ctrl+Shift+A therefore stays with the text and does not
    // pack the project, while Ctrl+Shift+S, whose letter is not listed, still gives SaveAs.
    case VK_A:
    case VK_C:
    case VK_X:
    case VK_V:
    case VK_Z:
    case VK_Y:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_DELETE:
    case 8: // Backspace
        return true;
    default:
        return false;
    }
}

bool AltLetterKeptFromTextFields(int vk, unsigned modifiers) {
    const unsigned keyMods = modifiers & (kShift | kCtrl | kAlt);
    // Ctrl+Alt is AltGr on some keyboards, which types the third character of a key.
    if (!(keyMods & kAlt) || (keyMods & kCtrl))
        return false;
    // The keys that type a character, as Windows virtual-key codes: Space, digits, letters, the
    // keypad from 96 to 111, then the punctuation keys. Keys such as the arrows or F4 are left
    // out, so Alt with them is not taken from the field.
    return vk == VK_SPACE || (vk >= '0' && vk <= '9') || (vk >= VK_A && vk <= VK_Z) ||
           (vk >= 96 && vk <= 111) || (vk >= 186 && vk <= 192) || (vk >= 219 && vk <= 223) || vk == 226;
}

// Works on the low byte of vk. The caller must pass the same Clocks for each press, since the
// intervals are measured from the times stored there; now must come from one steady millisecond
// clock.
Result ProcessKey(const Context& ctx, int vk, unsigned modifiers, int64_t now, Clocks& clocks) {
    Result r;
    Router router{ctx, vk & 0xFF, modifiers, now, clocks, r};
    router.route();
    // Alt with a letter is a command key, whether or not it gives one where the focus is: the
    // letter is never typed into the field (Alt+E in a subtitle's words would replace them by "e").
    if (!r.handled && ctx.focus == Focus::TextField && AltLetterKeptFromTextFields(vk & 0xFF, modifiers)) {
        // So handled can be true with an empty command list: callers must not take it as proof
        // that a command was given.
        r.handled = true;
        r.log << QStringLiteral("----------Alt key kept out of the text field");
    }
    return r;
}

// The switch has no default, which lets a compiler warn when a new command lacks its text.
QString CommandName(Command c) {
    switch (c) {
    case Command::CancelPickColor:
        return QStringLiteral("CancelPickColor");
    case Command::SaveAs:
        return QStringLiteral("popFile_SaveAsClick");
    case Command::CompressProject:
        return QStringLiteral("popFile_CompressProjectClick");
    case Command::ImportFiles:
        return QStringLiteral("popAdd_FilesClick");
    case Command::SelectAllMaterial:
        return QStringLiteral("SelectedAllMeterial");
    case Command::SelectAllTimeline:
        return QStringLiteral("SelectedAllVideoTimeLineItem");
    case Command::Undo:
        return QStringLiteral("btnRebackClick");
    case Command::Split:
        return QStringLiteral("btnSplitClick");
    case Command::Redo:
        return QStringLiteral("btnRecoverClick");
    case Command::Copy:
        return QStringLiteral("StartCopyVideoTimeLineItem");
    case Command::Cut:
        return QStringLiteral("StartCutVideoTimeLineItem");
    case Command::Paste:
        return QStringLiteral("PasteVideoTimeLineItem");
    case Command::Save:
        return QStringLiteral("popFile_SaveProjectClick");
    case Command::OpenProject:
        return QStringLiteral("popFile_OpenProjectClick");
    case Command::OpenEditPanel:
        return QStringLiteral("btnEditClick");
    case Command::Crop:
        return QStringLiteral("btnCropClick");
    case Command::FreezeFrame:
        return QStringLiteral("btnFreezeFrameClick");
    case Command::OpenSubtitlePanel:
        return QStringLiteral("btnAddNewSubtitleClick");
    case Command::InsertSubtitle:
        return QStringLiteral("btnAddNewSubtitleInEditClick");
    case Command::ZoomAuto:
        return QStringLiteral("btnZoomAutoClick");
    case Command::SelectedHome:
        return QStringLiteral("popView_SelectedHomeClick");
    case Command::SelectedEnd:
        return QStringLiteral("popView_SelectedEndClick");
    case Command::TimelineHome:
        return QStringLiteral("popView_TimeLineHomeClick");
    case Command::TimelineEnd:
        return QStringLiteral("popView_TimeLineEndClick");
    case Command::DeleteKeyFrame:
        return QStringLiteral("btnKeyFrame_DelClick");
    case Command::DeleteMosaic:
        return QStringLiteral("btnDeleteMosaicClick");
    case Command::RemoveMaterials:
        return QStringLiteral("popMaterialOption_RemoveClick");
    case Command::DeleteTimelineItems:
        return QStringLiteral("popOption_DeleteClick");
    case Command::BackSecond:
        // The first number tells the direction, 1 back and 0 forward; the second is the distance,
        // twenty times longer for the second commands than for the step commands.
        return QStringLiteral("SetFastForward(1,1000000)");
    case Command::ForwardSecond:
        return QStringLiteral("SetFastForward(0,1000000)");
    case Command::BackStep:
        return QStringLiteral("SetFastForward(1,50000)");
    case Command::ForwardStep:
        return QStringLiteral("SetFastForward(0,50000)");
    case Command::MoveItemLeft:
        return QStringLiteral("MoveSelectVideoItemPos(Left)");
    case Command::MoveItemRight:
        return QStringLiteral("MoveSelectVideoItemPos(Right)");
    case Command::MoveItemUp:
        return QStringLiteral("MoveSelectVideoItemPos(Up)");
    case Command::MoveItemDown:
        return QStringLiteral("MoveSelectVideoItemPos(Down)");
    case Command::ZoomIn:
        return QStringLiteral("btnZoomOutClick");
    case Command::ZoomOut:
        return QStringLiteral("btnZoomInClick");
    case Command::PreEditPos:
        return QStringLiteral("SearchPreEditPos");
    case Command::NextEditPos:
        return QStringLiteral("SearchNextEditPos");
    case Command::ToggleAudioPreview:
        return QStringLiteral("TfrmAudioPreview.SetPlayerStatus");
    case Command::Play:
        return QStringLiteral("btnPlayClick");
    case Command::Pause:
        return QStringLiteral("btnPauseClick");
    case Command::FullScreen:
        return QStringLiteral("btnFullScreenClick");
    case Command::RestoreFullScreen:
        return QStringLiteral("btnRestoreFullScreenClick");
    case Command::Stop:
        return QStringLiteral("btnStopClick");
    case Command::StopRecording:
        return QStringLiteral("btnStopRecordAudioClick");
    case Command::StartRecording:
        return QStringLiteral("TfrmAudioRecord.btnStartRecordAudioClick");
    case Command::EqualizerToFront:
        return QStringLiteral("TAudioFrm.BringToFront");
    case Command::MaterialPlay:
        return QStringLiteral("TfrmMaterialChange.Play");
    case Command::MaterialPause:
        return QStringLiteral("TfrmMaterialChange.Pause");
    case Command::MaterialDeleteRect:
        return QStringLiteral("TfrmMaterialChange.DeleteRect");
    }
    // Reached only for a value outside the cases above; it gives an empty name.
    return QString();
}

} // namespace keys
