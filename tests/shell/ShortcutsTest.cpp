// Routing of the keyboard shortcuts as a pure function: every table row, the windows in
// front, the delete and play/pause rules, the debounces and the text-field exemption.
#include "shell/Shortcuts.h"

#include <gtest/gtest.h>

#include <tuple>

namespace ShortcutsTest_cpp {

using namespace keys;
using C = Command;

namespace {
// Routes one isolated press. Each call has new Clocks, so no earlier press can debounce it, and
// the log and handled flag are dropped. Tests that depend on timing or on those results call
// ProcessKey directly with Clocks they keep.
QVector<Command> route(const Context& c, int vk, unsigned mods = 0, int64_t now = 100000) {
    Clocks clocks;
    return ProcessKey(c, vk, mods, now, clocks).commands;
}
// A context with an edit panel open. In the checks below type 4 is text editing, type 2 is the one
// whose Delete removes a mosaic, and type 1 stands for a panel without such rules of its own.
Context editing(int type) {
    Context c;
    c.editPanelOpen = true;
    c.editType = type;
    return c;
}
// A context with one timeline item selected. The kind matters for the arrow keys: 0 is a clip,
// whose picture can be moved, and 4 is audio, which cannot.
Context selected(int kind) {
    Context c;
    c.itemSelected = true;
    c.selectedItemKind = kind;
    return c;
}
using V = QVector<Command>;
} // namespace

TEST(Shortcuts, TableARows) {
    const Context none;
    Context split;
    split.splitEnabled = true;
    // Crop and freeze frame are enabled on top of a selection; the rows also try Alt+C with the
    // same selection but crop off, which must give nothing.
    Context crop = selected(0);
    crop.cropEnabled = true;
    crop.freezeFrameEnabled = true;
    Context media;
    media.tabIndex = 0;
    media.playType = 1;
    Context subtitlesShown;
    subtitlesShown.subtitlePanelVisible = true;
    const struct {
        Context ctx;
        int vk;
        unsigned mods;
        V expected;
        const char* what;
    } rows[] = {
        {none, VK_S, kCtrl | kShift, {C::SaveAs}, "Ctrl+Shift+S"},
        {none, VK_A, kCtrl | kShift, {C::CompressProject}, "Ctrl+Shift+A"},
        {none, VK_I, kCtrl, {C::ImportFiles}, "Ctrl+I"},
        {editing(1), VK_I, kCtrl, {}, "Ctrl+I with an edit panel"},
        {none, VK_A, kCtrl, {C::SelectAllTimeline}, "Ctrl+A"},
        {media, VK_A, kCtrl, {C::SelectAllMaterial}, "Ctrl+A on the media tab in the material player"},
        {editing(1), VK_A, kCtrl, {}, "Ctrl+A with an edit panel"},
        {none, VK_Z, kCtrl, {C::Undo}, "Ctrl+Z"},
        {split, VK_B, kCtrl, {C::Split}, "Ctrl+B"},
        {none, VK_B, kCtrl, {}, "Ctrl+B with the split button off"},
        {none, VK_Y, kCtrl, {C::Redo}, "Ctrl+Y"},
        {none, VK_C, kCtrl, {C::Copy}, "Ctrl+C"},
        {none, VK_X, kCtrl, {C::Cut}, "Ctrl+X"},
        {none, VK_V, kCtrl, {C::Paste}, "Ctrl+V"},
        {none, VK_S, kCtrl, {C::Save}, "Ctrl+S"},
        {none, VK_O, kCtrl, {C::OpenProject}, "Ctrl+O"},
        {selected(0), VK_E, kAlt, {C::OpenEditPanel}, "Alt+E"},
        {none, VK_E, kAlt, {}, "Alt+E without a selection"},
        {crop, VK_C, kAlt, {C::Crop}, "Alt+C"},
        {selected(0), VK_C, kAlt, {}, "Alt+C with crop off"},
        {crop, VK_S, kAlt, {C::FreezeFrame}, "Alt+S"},
        {none, VK_T, 0, {C::OpenSubtitlePanel, C::InsertSubtitle}, "T"},
        {none,
         VK_T,
         kCtrl,
         {C::OpenSubtitlePanel, C::InsertSubtitle},
         "T with Ctrl: the row ignores modifiers"},
        {subtitlesShown, VK_T, 0, {C::InsertSubtitle}, "T with the subtitle panel shown"},
        {editing(4), VK_T, 0, {}, "T while editing text"},
        // Extra modifiers or a held mouse button make modifier rows miss.
        {none, VK_Z, kCtrl | kAlt, {}, "Ctrl+Alt+Z"},
        {none, VK_S, kCtrl | kLeftButton, {}, "Ctrl+S with the mouse button held"},
    };
    // Each row is routed with its own clocks, so the rows do not depend on their order, and the
    // label names the failing one.
    for (const auto& r : rows)
        EXPECT_EQ(route(r.ctx, r.vk, r.mods), r.expected) << r.what;
}

// While text is edited, Ctrl+C turns on the selection: with no item it is still the Copy command,
// with an item selected it gives no command. Paste is checked only with an item selected.
TEST(Shortcuts, CopyCutPasteDuringTextEditing) {
    Context c = editing(4);
    EXPECT_EQ(route(c, VK_C, kCtrl), V{C::Copy}) << "no item selected";
    c.itemSelected = true;
    EXPECT_EQ(route(c, VK_C, kCtrl), V{}) << "the text windows keep their own copy";
    EXPECT_EQ(route(c, VK_V, kCtrl), V{});
}

TEST(Shortcuts, TableBRows) {
    const Context none;
    EXPECT_EQ(route(none, VK_Z, kShift), V{C::ZoomAuto});
    EXPECT_EQ(route(none, VK_HOME, kShift), V{C::SelectedHome});
    EXPECT_EQ(route(none, VK_END, kShift), V{C::SelectedEnd});
    EXPECT_EQ(route(none, VK_HOME), V{C::TimelineHome});
    EXPECT_EQ(route(none, VK_END, kCtrl), V{C::TimelineEnd});
    // An open edit panel blocks plain Home but not Shift+Home, which goes to the start of the
    // selected item instead of the timeline.
    EXPECT_EQ(route(editing(1), VK_HOME), V{});
    EXPECT_EQ(route(editing(1), VK_HOME, kShift), V{C::SelectedHome});
}

TEST(Shortcuts, TableCRows) {
    const Context none;
    EXPECT_EQ(route(none, VK_LEFT, kShift), V{C::BackSecond});
    EXPECT_EQ(route(none, VK_RIGHT, kShift), V{C::ForwardSecond});
    EXPECT_EQ(route(editing(4), VK_LEFT, kShift), V{});
    // Plain arrows depend on the selection: with none, or with audio selected, Left and Right step
    // the time; with a clip selected they move its picture; with an edit panel open they do
    // nothing. Up and Down follow the same split between edit positions and moving the item.
    EXPECT_EQ(route(none, VK_LEFT), V{C::BackStep}) << "no item: 50 ms back";
    EXPECT_EQ(route(none, VK_RIGHT, kCtrl), V{C::ForwardStep});
    EXPECT_EQ(route(selected(0), VK_LEFT), V{C::MoveItemLeft}) << "a selected clip's picture moves";
    EXPECT_EQ(route(selected(10), VK_RIGHT), V{C::MoveItemRight});
    EXPECT_EQ(route(selected(4), VK_LEFT), V{C::BackStep}) << "audio is not moved on the player";
    EXPECT_EQ(route(editing(1), VK_LEFT), V{});
    EXPECT_EQ(route(none, VK_OEM_PLUS, kCtrl), V{C::ZoomIn}) << "runs btnZoomOutClick, captioned 放大";
    EXPECT_EQ(CommandName(C::ZoomIn), QStringLiteral("btnZoomOutClick"));
    EXPECT_EQ(route(none, VK_OEM_MINUS, kCtrl), V{C::ZoomOut});
    EXPECT_EQ(route(editing(1), VK_OEM_MINUS, kCtrl), V{});
    EXPECT_EQ(route(editing(1), VK_OEM_PLUS, kCtrl), V{C::ZoomIn});
    EXPECT_EQ(route(none, VK_UP), V{C::PreEditPos});
    EXPECT_EQ(route(none, VK_DOWN, kShift), V{C::NextEditPos});
    EXPECT_EQ(route(selected(1), VK_UP), V{C::MoveItemUp});
    EXPECT_EQ(route(none, VK_RETURN, kAlt), V{C::FullScreen});
    Context full;
    // Alt+Enter toggles on this flag, whereas Escape only ever leaves full screen and gives
    // nothing when the player is not maximised.
    full.maxPlayer = true;
    EXPECT_EQ(route(full, VK_RETURN, kAlt), V{C::RestoreFullScreen});
    EXPECT_EQ(route(full, VK_ESCAPE), V{C::RestoreFullScreen});
    EXPECT_EQ(route(none, VK_ESCAPE), V{});
    Context recording;
    recording.recording = true;
    EXPECT_EQ(route(recording, VK_RETURN, kAlt), V{});
    // Ctrl+/ (both codes): stop a recording, else stop a player that is not stopped.
    Context playing;
    // A status of 2 is neither stopped nor running: Ctrl+/ still stops it, while the default
    // context, a stopped player, gives no command.
    playing.playStatus = 2;
    EXPECT_EQ(route(playing, VK_OEM_2, kCtrl), V{C::Stop});
    EXPECT_EQ(route(playing, VK_DIVIDE, kCtrl), V{C::Stop});
    EXPECT_EQ(route(none, VK_OEM_2, kCtrl), V{});
    // The recorder flag joins the recording flag here, and stopping the recording is then what
    // Ctrl+/ does.
    recording.hasRecorder = true;
    EXPECT_EQ(route(recording, VK_OEM_2, kCtrl), V{C::StopRecording});
    Context textPlaying = editing(4);
    textPlaying.playStatus = 1;
    EXPECT_EQ(route(textPlaying, VK_OEM_2, kCtrl), V{});
}

// The delete rules are tried in order and the first match wins. The first context fits two of
// them, a selected keyframe and the library preview, and must give the keyframe command alone, so
// that one press never removes materials as well.
TEST(Shortcuts, DeleteRuleInOrder) {
    Context keyframe = selected(0);
    keyframe.keyframeSelected = true;
    keyframe.playType = 1;
    Clocks clocks;
    Result r = ProcessKey(keyframe, VK_DELETE, 0, 1000, clocks);
    EXPECT_EQ(r.commands, V{C::DeleteKeyFrame}) << "only the keyframe, even in the library preview";
    EXPECT_EQ(r.log, QStringList({"---------key = VK_DELETE", "---------响应删除"}));

    Context recording;
    recording.recording = true;
    EXPECT_EQ(route(recording, VK_DELETE), V{});
    Context memo = editing(4);
    // With the text box active Delete belongs to the text, so no timeline item may be removed.
    memo.textMemoActive = true;
    EXPECT_EQ(route(memo, VK_DELETE), V{});
    EXPECT_EQ(route(editing(2), VK_DELETE), V{C::DeleteMosaic});
    Context library;
    library.playType = 1;
    EXPECT_EQ(route(library, VK_DELETE), V{C::RemoveMaterials});
    EXPECT_EQ(route(editing(1), VK_DELETE), V{C::DeleteTimelineItems});
    Context other;
    // This play type matches neither the library rule nor the timeline rule, so Delete gives
    // nothing.
    other.playType = 2;
    EXPECT_EQ(route(other, VK_DELETE), V{});
    EXPECT_EQ(route(Context(), VK_DELETE, kShift | kCtrl), V{C::DeleteTimelineItems}) << "any modifiers";
}

TEST(Shortcuts, DeleteDebounce) {
    // Two presses 300 ms apart delete once; 500 ms later again.
    Clocks clocks;
    const Context c;
    // The limit is 500 ms from the last accepted press, with the bound included: 10300 and 10499
    // are dropped, 10500 passes. Dropped presses must not move the clock, or 10500 would be only 1
    // ms after 10499 and holding the key would block deletion for good.
    EXPECT_EQ(ProcessKey(c, VK_DELETE, 0, 10000, clocks).commands, V{C::DeleteTimelineItems});
    EXPECT_EQ(ProcessKey(c, VK_DELETE, 0, 10300, clocks).commands, V{});
    EXPECT_EQ(ProcessKey(c, VK_DELETE, 0, 10499, clocks).commands, V{});
    EXPECT_EQ(ProcessKey(c, VK_DELETE, 0, 10500, clocks).commands, V{C::DeleteTimelineItems});
    EXPECT_EQ(clocks.lastDelete, 10500);
    // The very first press is never dropped, however early.
    Clocks fresh;
    // A new clock reads 0, and 5 ms after 0 would fall inside the 500 ms window, so 0 has to mean
    // that there was no press yet.
    EXPECT_EQ(ProcessKey(c, VK_DELETE, 0, 5, fresh).commands, V{C::DeleteTimelineItems});
}

TEST(Shortcuts, PlayPauseRuleAndDebounce) {
    Clocks clocks;
    Context c;
    EXPECT_EQ(ProcessKey(c, VK_SPACE, 0, 1000, clocks).commands, V{C::Play});
    // ProcessKey only returns commands and does not run them, so the test itself must record that
    // playback has started before the next toggle can be a Pause.
    c.playStatus = 1;
    // Space held down: at most one toggle every 200 ms.
    EXPECT_EQ(ProcessKey(c, VK_SPACE, 0, 1100, clocks).commands, V{});
    EXPECT_EQ(ProcessKey(c, VK_SPACE, 0, 1199, clocks).commands, V{});
    // Exactly 200 ms after the accepted press at 1000, so the bound is included here too, and the
    // dropped presses at 1100 and 1199 did not extend the wait.
    EXPECT_EQ(ProcessKey(c, VK_SPACE, 0, 1200, clocks).commands, V{C::Pause});
    // The material player decides by its own state.
    Context single;
    // With play type 1 the separate single status counts: 1 is playing, so Space pauses; 2 is not,
    // so Space plays.
    single.playType = 1;
    single.playStatusSingle = 1;
    EXPECT_EQ(route(single, VK_SPACE), V{C::Pause});
    single.playStatusSingle = 2;
    EXPECT_EQ(route(single, VK_SPACE), V{C::Play});
    // The audio preview window takes Space first, without the debounce.
    Context preview;
    preview.audioPreviewVisible = true;
    // This comes 1 ms after the accepted toggle at 1200 on the same clocks, so it would be dropped
    // if the preview went through the debounce.
    EXPECT_EQ(ProcessKey(preview, VK_SPACE, 0, 1201, clocks).commands, V{C::ToggleAudioPreview});
    // Text editing: only with the timeline's scroll box focused.
    Context text = editing(4);
    EXPECT_EQ(route(text, VK_SPACE), V{});
    // Space would otherwise be typed into the text; focus on the timeline shows that the user
    // means the player.
    text.focus = Focus::TimelineScroll;
    EXPECT_EQ(route(text, VK_SPACE), V{C::Play});
}

TEST(Shortcuts, WindowsInFront) {
    // These windows count as the main window, so a shortcut must work the same with any of them in
    // front.
    for (Front f : {Front::Main, Front::HalfTransLayer, Front::PlayerUpLayer, Front::Slip, Front::PlayBar,
                    Front::MenuBar}) {
        Context c;
        c.front = f;
        EXPECT_EQ(route(c, VK_Z, kCtrl), V{C::Undo}) << int(f);
    }
    // The start page, a dialog or a menu keeps its keys.
    Context other;
    other.front = Front::Other;
    Clocks clocks;
    const Result r = ProcessKey(other, VK_DELETE, 0, 1000, clocks);
    EXPECT_TRUE(r.commands.isEmpty());
    // Not handled means that the key goes on to the window in front, which has its own use for it.
    EXPECT_FALSE(r.handled);
    EXPECT_EQ(r.log, QStringList{"----------ProcessKeyDown Exit"});
    // ... unless text is being edited.
    Context text = editing(4);
    text.front = Front::Other;
    EXPECT_EQ(route(text, VK_Z, kCtrl), V{C::Undo});
}

// The order of the two commands matters: playback is toggled first, then the equalizer window is
// brought back to the front. Other keys give nothing here, and while text is being edited not even
// Space does.
TEST(Shortcuts, EqualizerWindowTakesOnlySpace) {
    Context c;
    c.front = Front::Equalizer;
    Clocks clocks;
    EXPECT_EQ(ProcessKey(c, VK_SPACE, 0, 1000, clocks).commands, V({C::Play, C::EqualizerToFront}));
    EXPECT_EQ(ProcessKey(c, VK_SPACE, 0, 1100, clocks).commands, V{}) << "the shared 200 ms clock";
    EXPECT_EQ(ProcessKey(c, VK_Z, kCtrl, 2000, clocks).commands, V{});
    // During a recording Space stops the recording and does not touch playback, so the command
    // that raises the equalizer is absent too.
    c.recording = true;
    c.hasRecorder = true;
    EXPECT_EQ(ProcessKey(c, VK_SPACE, 0, 3000, clocks).commands, V{C::StopRecording});
    Context text = editing(4);
    text.front = Front::Equalizer;
    EXPECT_EQ(route(text, VK_SPACE), V{});
}

// The material window has its own Space and Delete and takes nothing from the main tables, so
// Ctrl+Z gives no command. Delete removes a rectangle only while the clip is not playing.
TEST(Shortcuts, MaterialWindow) {
    Context c;
    c.front = Front::MaterialChange;
    EXPECT_EQ(route(c, VK_SPACE), V{C::MaterialPlay});
    EXPECT_EQ(route(c, VK_DELETE), V{C::MaterialDeleteRect});
    EXPECT_EQ(route(c, VK_Z, kCtrl), V{});
    c.materialClipPlaying = true;
    EXPECT_EQ(route(c, VK_SPACE), V{C::MaterialPause});
    EXPECT_EQ(route(c, VK_DELETE), V{});
}

TEST(Shortcuts, RecordingPanelF5Debounce) {
    Context c;
    c.front = Front::RecordPanel;
    c.recordPanelOpen = true;
    Clocks clocks;
    // F5 twice within 3 seconds: the recording starts once.
    EXPECT_EQ(ProcessKey(c, VK_F5, 0, 10000, clocks).commands, V{C::StartRecording});
    // Only 2000 ms after the start, inside the 3 second window, so the press is dropped.
    EXPECT_EQ(ProcessKey(c, VK_F5, 0, 12000, clocks).commands, V{});
    c.recording = true;
    c.hasRecorder = true;
    // This is 2500 ms after the start and would be dropped on the start clock, so stopping must
    // keep a clock of its own. The press at 13000 is then 500 ms after the stop and is dropped by
    // that one.
    EXPECT_EQ(ProcessKey(c, VK_F5, 0, 12500, clocks).commands, V{C::StopRecording}) << "its own clock";
    EXPECT_EQ(ProcessKey(c, VK_F5, 0, 13000, clocks).commands, V{});
    EXPECT_EQ(ProcessKey(c, VK_SPACE, 0, 20000, clocks).commands, V{C::StopRecording});
    c.recording = false;
    EXPECT_EQ(ProcessKey(c, VK_Z, kCtrl, 20000, clocks).commands, V{C::Undo}) << "other keys: the tables";
    // The main window in front: F5 has no row.
    Context main;
    // The open panel alone is not enough: F5 works only when the recording panel is the window in
    // front.
    main.recordPanelOpen = true;
    EXPECT_EQ(route(main, VK_F5), V{});
}

TEST(Shortcuts, EscapeCancelsThePickerBeforeFullScreen) {
    Context c = editing(1);
    c.pickColorVisible = true;
    c.maxPlayer = true;
    EXPECT_EQ(route(c, VK_ESCAPE), V{C::CancelPickColor});
    // The picker flag is still set, but without an open edit panel it no longer counts, so Escape
    // falls through to leaving full screen.
    c.editPanelOpen = false;
    EXPECT_EQ(route(c, VK_ESCAPE), V{C::RestoreFullScreen});
}

TEST(Shortcuts, TextFieldsKeepTheirKeys) {
    Context c;
    c.focus = Focus::TextField;
    Clocks clocks;
    // Delete in a number box never deletes timeline items; typing stays in the field.
    for (int vk :
         {int(VK_DELETE), int(VK_SPACE), int(VK_T), int(VK_LEFT), int(VK_HOME), int(VK_END), int(VK_UP)}) {
        // A key kept by the field gives no command and is reported as not handled, so that it
        // still reaches the field and edits its text.
        const Result r = ProcessKey(c, vk, 0, 1000, clocks);
        EXPECT_TRUE(r.commands.isEmpty()) << vk;
        EXPECT_FALSE(r.handled) << vk;
    }
    EXPECT_EQ(route(c, VK_LEFT, kShift), V{}) << "selection keys";
    EXPECT_EQ(route(c, VK_A, kCtrl), V{}) << "select all of the field";
    EXPECT_EQ(route(c, VK_Z, kCtrl), V{}) << "the field's own undo";
    EXPECT_EQ(route(c, VK_V, kCtrl), V{});
    // Commands the field has no use for still act.
    EXPECT_EQ(route(c, VK_S, kCtrl), V{C::Save});
    EXPECT_EQ(route(c, VK_OEM_PLUS, kCtrl), V{C::ZoomIn});
    EXPECT_EQ(route(c, VK_RETURN, kAlt), V{C::FullScreen});
    // The loop above sent Delete at time 1000 through these clocks. Had it been noted, a real
    // delete on the timeline shortly afterwards would be dropped.
    EXPECT_EQ(clocks.lastDelete, 0) << "a kept key starts no debounce";
    EXPECT_FALSE(TextFieldOwnsKey(VK_ESCAPE, 0));
    EXPECT_FALSE(TextFieldOwnsKey(VK_F5, 0));
    // Delete belongs to the field with Ctrl held as well, whereas Escape, F5 and Alt+E have no use
    // in it and go on to the routing.
    EXPECT_TRUE(TextFieldOwnsKey(VK_DELETE, kCtrl));
    EXPECT_FALSE(TextFieldOwnsKey(VK_E, kAlt));
    // Alt with a character key gives a command or nothing, never its letter to the field (Alt+E
    // with the subtitle panel open gives no command); AltGr's Ctrl+Alt types as it always does.
    for (const auto& [vk, mods, kept] :
         {std::tuple{int(VK_E), unsigned(kAlt), true}, std::tuple{int('Q'), unsigned(kAlt | kShift), true},
          std::tuple{int('5'), unsigned(kAlt), true}, std::tuple{int(VK_E), unsigned(kCtrl | kAlt), false},
          std::tuple{int(VK_LEFT), unsigned(kAlt), false}}) {
        // With an item selected and a panel open Alt+E still gives no command, so the handled flag
        // alone decides whether the letter reaches the field: true for Alt+E, Alt+Shift+Q and
        // Alt+5, false for Ctrl+Alt+E, which types a character, and for Alt+Left, which is no
        // character key.
        Context open = c;
        open.editPanelOpen = true;
        open.itemSelected = true;
        const Result r = ProcessKey(open, vk, mods, 2000, clocks);
        EXPECT_TRUE(r.commands.isEmpty()) << vk;
        EXPECT_EQ(r.handled, kept) << vk << " " << mods;
    }
    Context timeline;
    // The same Alt+E with the focus on the timeline: there is no text to protect, so the key is
    // not swallowed.
    timeline.focus = Focus::TimelineScroll;
    EXPECT_FALSE(ProcessKey(timeline, VK_E, kAlt, 3000, clocks).handled)
        << "outside a text field it is no key";
}

} // namespace ShortcutsTest_cpp
