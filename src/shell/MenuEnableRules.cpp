/*
 * Works out which menu items appear and whether they can be clicked, from an EditorState snapshot
 * alone, without touching any window. The Edit menu takes its states from the clip context menu's
 * rules, adjusted by EditMenuStates, and may leave items out. The other menus list every item of
 * their table and vary only the enabled flag, by item name or command. ShownItems is the entry
 * point for all of them, and the order of the item table is kept.
 */
#include "shell/MenuEnableRules.h"

#include <QHash>

namespace menus {

tl::PopOptionState EditMenuStates(const tl::PopOptionInput& in) {
    tl::PopOptionState s = tl::popOptionPopup(in);
    s.Mute.checked = false;
    // Delete disappears from the menu instead of turning grey when there is nothing to copy.
    s.Delete.visible = s.Copy.enabled;
    s.Cut.enabled = s.Copy.enabled;
    if (!in.selected) {
        s.TimeLineMove.enabled = false;
        s.AudioExtract.enabled = false;
        // Replaces the shared rule's answer, so with nothing selected this depends only on the
        // project holding an item.
        s.TimeLineSelectedAll.enabled = in.projectHasItem;
    }
    return s;
}

namespace {

QList<ShownItem> editItems(const EditorState& state) {
    const tl::PopOptionState s = EditMenuStates(state.edit);
    // The table points into the local s, so it must not outlive this call.
    const QHash<QString, const tl::MenuCommand*> byName = {
        {QStringLiteral("lbl_Reback_Left"), &s.Reback},
        {QStringLiteral("lbl_Recover_Left"), &s.Recover},
        {QStringLiteral("lbl_Cut_Left"), &s.Cut},
        {QStringLiteral("lbl_Copy_Left"), &s.Copy},
        {QStringLiteral("lbl_Paste_Left"), &s.Paste},
        {QStringLiteral("lbl_Delete_Left"), &s.Delete},
        {QStringLiteral("lbl_SelectedAll_Left"), &s.SelectedAll},
        {QStringLiteral("lbl_TimeLineSelectedAll_Left"), &s.TimeLineSelectedAll},
        {QStringLiteral("lbl_UnSelectedAll_Left"), &s.UnSelectedAll},
        {QStringLiteral("lbl_Edit_Left"), &s.Edit},
        {QStringLiteral("lbl_Crop_Left"), &s.Crop},
        {QStringLiteral("lbl_Mute_Left"), &s.Mute},
        {QStringLiteral("lbl_SplitAudio_Left"), &s.SplitAudio},
        {QStringLiteral("lbl_Scale_Left"), &s.Scale},
        {QStringLiteral("lbl_Mosaic_Left"), &s.Mosaic},
        {QStringLiteral("lbl_Split_Left"), &s.Split},
        {QStringLiteral("lbl_FreezeFrame_Left"), &s.FreezeFrame},
        {QStringLiteral("lbl_TextToVoice_Left"), &s.TextToVoice},
        {QStringLiteral("lbl_ExportPart_Left"), &s.ExportPart},
        {QStringLiteral("lbl_TimeLineMove_Left"), &s.TimeLineMove},
        {QStringLiteral("lbl_AudioExtract_Left"), &s.AudioExtract},
    };
    QList<ShownItem> out;
    for (const ItemSpec& spec : MenuItems(MenuId::Edit)) {
        // A name missing from the table gives null and the item is left out, so a new Edit item
        // needs an entry above to show up.
        const tl::MenuCommand* c = byName.value(spec.name);
        if (!c || !c->visible)
            continue;
        // withoutOwner can only take the enabled state away: a Copy allowed by the rules turns
        // grey when its command is listed, but stays in the menu.
        out.append({spec, c->enabled && !state.withoutOwner.contains(spec.command), c->checked});
    }
    return out;
}

// With playType 0, totalTime 5000000 and playStatus 0, Play and the frame steps are enabled and
// Stop is not. With playType 1 and singleMaterialLength 0, Play is disabled, Stop is enabled and
// the frame steps are disabled.
bool viewEnabled(const QString& name, const EditorState& st) {
    const bool single = st.playType == 1;
    if (name == QLatin1String("lbl_Play_Left"))
        return single ? st.singleMaterialLength > 0 : st.totalTime > 0;
    if (name == QLatin1String("lbl_StopPlay_Left"))
        return single || st.playStatus == 1;
    if (name == QLatin1String("lbl_BackFrame_Left") || name == QLatin1String("lbl_NextFrame_Left") ||
        name == QLatin1String("lbl_PreEditPos_Left") || name == QLatin1String("lbl_NextEditPos_Left"))
        return !single && st.totalTime > 0;
    return true; // full screen and the two sub-menus
}

bool goToEnabled(const QString& name, const EditorState& st) {
    if (name == QLatin1String("lbl_BackSecond_Left") || name == QLatin1String("lbl_NextSecond_Left"))
        return st.playType != 1 && st.totalTime > 0;
    // Needs just a selected item; neither the play type nor the total time is looked at.
    if (name == QLatin1String("lbl_SelectedHome_Left") || name == QLatin1String("lbl_SelectedEnd_Left"))
        return st.edit.selected != nullptr;
    return st.totalTime > 0; // the timeline's start and end
}

} // namespace

QList<ShownItem> ShownItems(MenuId menu, const EditorState& state) {
    if (menu == MenuId::Edit)
        return editItems(state);
    QList<ShownItem> out;
    for (const ItemSpec& spec : MenuItems(menu)) {
        // Starts enabled and unchecked; menus without a case below keep that for every item.
        ShownItem item{spec, true, false};
        switch (menu) {
        case MenuId::File:
            if (spec.command == Command::CompressProject)
                item.enabled = state.projectHasItem;
            break;
        case MenuId::View:
            item.enabled = viewEnabled(spec.name, state);
            break;
        case MenuId::GoTo:
            item.enabled = goToEnabled(spec.name, state);
            break;
        default:
            break;
        }
        out.append(item);
    }
    return out;
}

} // namespace menus
