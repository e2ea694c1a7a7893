#pragma once
// Which items of the custom main menu show and which are enabled, as plain functions of
// the editor's state, so that the menus are rebuilt from one rule set each time they
// open and tests check the rules without a window. The Edit drop-down takes the clip
// context menu's rules (tl::popOptionPopup) with its own few differences.
#include "shell/MainMenuItems.h"
#include "timeline/MenuRules.h"

#include <QList>
#include <cstdint>

namespace menus {

// What the menus read of the running editor.
struct EditorState {
    tl::PopOptionInput edit;          // the clip context menu's input (selection, clipboard, undo)
    bool projectHasItem = false;      // any row holds an item (popFile_CompressProject, btnExport)
    int playType = 0;                 // m_nPlayType: 0 timeline, 1 single material
    int64_t singleMaterialLength = 0; // µs, the single material's length
    int64_t totalTime = 0;            // g_nTotalTime, µs
    int playStatus = 0;               // g_nPlayStatus: 1 the timeline preview plays
    // Commands that nothing carries out yet (their panels are not built): their items show
    // disabled, so that a click on an enabled item always runs its command.
    QList<Command> withoutOwner;
};

struct ShownItem {
    ItemSpec spec;
    bool enabled = true;
    bool checked = false;
};

// The Edit drop-down's states: popOptionPopup, then Mute without its check mark, Delete
// shown and Cut enabled exactly when Copy is enabled, and without a selected item Move
// along the timeline and Extract sound disabled while Select all on this track keeps the
// state of the project rule.
tl::PopOptionState EditMenuStates(const tl::PopOptionInput& in);

// The items a menu shows, in order, with their states (hidden items left out). The
// recent projects are not in it: RecentProjects.h lists them.
QList<ShownItem> ShownItems(MenuId menu, const EditorState& state);

} // namespace menus
