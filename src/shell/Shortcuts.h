#pragma once
// The editor's keyboard shortcuts as a pure rule: from the window in front, the kind
// of widget that holds the focus, the editing state, the key, its modifiers and the
// time, which commands run. ProcessKeyDown (MainFrm_Shortcuts.cpp) builds the
// context from the running program and carries the commands out.
//
// Key codes are the platform's virtual-key codes of the shortcut tables.
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

namespace keys {

// Virtual-key codes used by the tables.
enum : int {
    VK_RETURN = 13,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_DELETE = 46,
    VK_A = 65,
    VK_B = 66,
    VK_C = 67,
    VK_E = 69,
    VK_I = 73,
    VK_O = 79,
    VK_S = 83,
    VK_T = 84,
    VK_V = 86,
    VK_X = 88,
    VK_Y = 89,
    VK_Z = 90,
    VK_DIVIDE = 111,
    VK_F5 = 116,
    VK_OEM_PLUS = 187,
    VK_OEM_MINUS = 189,
    VK_OEM_2 = 191,
};

// Modifier and mouse-button state at the time of the key.
enum Modifier : unsigned {
    kShift = 1,
    kCtrl = 2,
    kAlt = 4,
    kLeftButton = 8,
    kRightButton = 16,
    kMiddleButton = 32,
};

// The window in front when the key came.
enum class Front {
    Main,           // TfrmMain
    HalfTransLayer, // the dimming layer
    PlayerUpLayer,  // the player overlay
    Slip,           // the play-head split button
    PlayBar,        // the floating play bar
    MenuBar,        // TfrmPopSelectRegion or TfrmPopFixedRegion
    Equalizer,      // TAudioFrm
    MaterialChange, // the crop and material window
    RecordPanel,    // the recording panel window
    Other,          // the start page, a dialog, a menu, another program's window
};

// What holds the keyboard focus.
enum class Focus {
    None,
    Other,
    TextField,      // line edits, number and time boxes, text and subtitle boxes
    TimelineScroll, // sbOption
};

struct Context {
    Front front = Front::Main;
    Focus focus = Focus::None;
    bool pickColorVisible = false; // TfrmDisplayPickColor shows
    bool editPanelOpen = false;    // g_bIsInEditStatus
    int editType = 0;              // g_nEditType: 2 mosaic / logo removal, 4 text or subtitle
    bool textMemoActive = false;   // g_bTextMemoActive
    bool itemSelected = false;     // g_SelectVideoTimeLineItem
    int selectedItemKind = -1;     // its FnType
    bool keyframeSelected = false; // its m_PkeyMainData
    int playType = 0;              // m_nPlayType: 0 timeline, 1 single material
    int tabIndex = 0;              // m_nTabIndex: 0 media tab
    bool maxPlayer = false;        // m_bMaxPlayer
    int playStatus = 0;            // g_nPlayStatus: 0 stopped, 1 playing, 2 paused
    int playStatusSingle = 0;      // g_nPlayStatusSingleMeterial
    bool recording = false;        // g_bIsRecording
    bool hasRecorder = false;      // the recorder object exists
    bool recordPanelOpen = false;  // the recording panel window exists and g_bRecordPanelOpen
    bool playBarExists = false;    // the floating play bar exists
    bool splitEnabled = false;     // btnSplit
    bool cropEnabled = false;      // btnCrop
    bool freezeFrameEnabled = false;
    bool subtitlePanelVisible = false; // pnAddNewSubtitle
    bool audioPreviewVisible = false;  // TfrmAudioPreview
    bool materialClipPlaying = false;  // TfrmMaterialChange's play state 1
};

// Commands, named after the handlers they run.
enum class Command {
    CancelPickColor,
    SaveAs,
    CompressProject,
    ImportFiles,
    SelectAllMaterial,
    SelectAllTimeline,
    Undo,
    Split,
    Redo,
    Copy,
    Cut,
    Paste,
    Save,
    OpenProject,
    OpenEditPanel,
    Crop,
    FreezeFrame,
    OpenSubtitlePanel,
    InsertSubtitle,
    ZoomAuto,
    SelectedHome,
    SelectedEnd,
    TimelineHome,
    TimelineEnd,
    DeleteKeyFrame,
    DeleteMosaic,
    RemoveMaterials,
    DeleteTimelineItems,
    BackSecond,    // SetFastForward(1, 1000000)
    ForwardSecond, // SetFastForward(0, 1000000)
    BackStep,      // SetFastForward(1, 50000)
    ForwardStep,   // SetFastForward(0, 50000)
    MoveItemLeft,  // MoveSelectVideoItemPos with the key
    MoveItemRight,
    MoveItemUp,
    MoveItemDown,
    ZoomIn,      // btnZoomOutClick, the button captioned "放大"
    ZoomOut,     // btnZoomInClick, captioned "缩小"
    PreEditPos,  // SearchPreEditPos
    NextEditPos, // SearchNextEditPos
    ToggleAudioPreview,
    Play,  // btnPlayClick: the active player (m_nPlayType) plays
    Pause, // btnPauseClick
    FullScreen,
    RestoreFullScreen,
    Stop,
    StopRecording,
    StartRecording,
    EqualizerToFront,
    MaterialPlay,
    MaterialPause,
    MaterialDeleteRect,
};

QString CommandName(Command c);

// Milliseconds of the last accepted press, per debounce (0 at start).
struct Clocks {
    int64_t lastSpace = 0;       // 200 ms, main window and equalizer
    int64_t lastDelete = 0;      // 500 ms
    int64_t lastRecordStart = 0; // 3000 ms
    int64_t lastRecordStop = 0;  // 3000 ms
};

struct Result {
    QVector<Command> commands; // in the order they run
    QStringList log;           // lines for the log
    bool handled = false;      // a command ran: the key does not reach the focused control
};

// Whether a text field that holds the focus keeps this key for itself: every key
// typed without Ctrl or Alt, and its own editing commands.
bool TextFieldOwnsKey(int vk, unsigned modifiers);

// Whether the key, pressed with Alt (not AltGr's Ctrl+Alt), would type a character into a text
// field: such a press is a command key and types nothing, as on the desktops the tables come from.
bool AltLetterKeptFromTextFields(int vk, unsigned modifiers);

// Routes one key press. now: the millisecond tick; clocks change when a debounced
// press is accepted.
Result ProcessKey(const Context& ctx, int vk, unsigned modifiers, int64_t now, Clocks& clocks);

} // namespace keys
