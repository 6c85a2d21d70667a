/*
 * Holds the built-in shortcuts as three constant tables, for actions, for mouse strokes and for
 * single held keys, and declares the functions that read the action table. For an action the path
 * is: the object name selects a row, the row yields a key for the platform and a translated label,
 * and both go to the registry together with the action. The tables are inline constexpr, so the
 * files that include them share one copy and nothing has to be set up at start. Adding a shortcut
 * for an action means adding a row whose identifier equals its object name.
 */
#pragma once

#include <QKeySequence>
#include <QString>
#include <Qt>

class QAction;

// The default of every shortcut of the application, which its owner registers with the shortcut registry. The
// identifiers are keys of the stored settings: their case is part of the format. Labels are untranslated; a
// label with "%1" takes `labelArgument`; a null label means the action's own text. Read-only tables.
namespace Qvx {

// One keyboard shortcut of an action. The key comes from `standard` or `key`, the label from
// `label` and `labelArgument`; defaultKeySequence() and defaultLabel() apply these choices, so
// callers should use them rather than read the fields.
struct ActionShortcutDefault
{
    // Compared with the action's object name, case included. It has to be unique in the table,
    // because the lookup stops at the first match and a second row would not be reached.
    const char* identifier;
    // Null is a real case here, not a gap: the UNDO and REDO rows use it so that the action's own
    // text is shown.
    const char* label;
    // Null when the label has no "%1". Otherwise it is translated apart from the label, so one
    // pattern such as "Viewers layout: %1" serves four rows.
    const char* labelArgument;
    // The platform's key when not UnknownKey and the platform has one, else `key` (Qt key code with modifiers,
    // 0 for none).
    QKeySequence::StandardKey standard;
    // Modifiers and key code share one int. Ctrl+Shift+S is 0x04000000 | 0x02000000 | 0x53, which
    // is 0x06000053.
    int key;
};

// One mouse stroke: a button, the modifiers held with it and possibly one ordinary key. The three
// together form the shortcut. STROKE_FREE_FORM and STENCIL_ROTATE both use the left button without
// modifiers, and only the S key of the second tells them apart.
struct MouseShortcutDefault
{
    const char* identifier;
    const char* label;
    // A combination of Qt::KeyboardModifier bits, 0 when no modifier is held. Shift | Ctrl is
    // stored as 0x06000000.
    int modifiers;
    // A single Qt::MouseButton value; the rows below all name one.
    int button;
    // A plain Qt key code held during the stroke, 0 for none. Modifiers belong in `modifiers`, not
    // here, unlike in ActionShortcutDefault::key.
    int key;
};

// A single key that is held down rather than pressed to trigger an action. It has no modifier or
// button field, so its default is one bare key.
struct ModifierShortcutDefault
{
    const char* identifier;
    const char* label;
    // A Qt key code. ActionBinding compares this kind of key with action shortcuts and treats 0 as
    // no key, so a value also used alone by an action would be a conflict.
    int key;
};

namespace detail {
// Marks a row without a platform key; defaultKeySequence() then goes straight to `key`.
constexpr QKeySequence::StandardKey kNoStandard = QKeySequence::UnknownKey;
// Plain int copies of the Qt modifiers, so that combining them with a key code by | gives an int,
// the type of `key`. On macOS Qt maps Qt::CTRL to the Command key.
constexpr int kCtrl = Qt::CTRL;
constexpr int kShift = Qt::SHIFT;
constexpr int kAlt = Qt::ALT;
} // namespace detail

// In the order of the shortcuts page.
inline constexpr ActionShortcutDefault kActionShortcutDefaults[] = {
    // Project and application
    { "NEW_PROJECT", "New project", nullptr, QKeySequence::New, 0 },
    { "OPEN_PROJECT", "Open project", nullptr, QKeySequence::Open, 0 },
    { "SAVE_PROJECT", "Save project", nullptr, QKeySequence::Save, 0 },
    { "SAVE_AS_PROJECT", "Save as project", nullptr, QKeySequence::SaveAs, detail::kCtrl | detail::kShift | Qt::Key_S },
    { "CLOSE_PROJECT", "Close project", nullptr, QKeySequence::Close, 0 },
    { "QUIT", "Quit application", nullptr, QKeySequence::Quit, 0 },
    { "UNDO", nullptr, nullptr, QKeySequence::Undo, 0 },
    { "REDO", nullptr, nullptr, QKeySequence::Redo, 0 },
    { "EXPORT_ALL_CHANNELS", "Export Textures...", nullptr, detail::kNoStandard,
        detail::kCtrl | detail::kShift | Qt::Key_E },
    { "HIDE_UI", "Hide UI", nullptr, detail::kNoStandard, Qt::Key_Tab },
    { "RELOAD_STYLE", "Reload style", nullptr, detail::kNoStandard, detail::kCtrl | detail::kShift | Qt::Key_R },
    { "DEBUG_UI", "Debug UI", nullptr, detail::kNoStandard, detail::kCtrl | detail::kShift | Qt::Key_I },
    // Viewers and display
    { "LayoutSplit", "Viewers layout: %1", "3D/2D", detail::kNoStandard, Qt::Key_F1 },
    { "Layout3DOnly", "Viewers layout: %1", "3D only", detail::kNoStandard, Qt::Key_F2 },
    { "Layout2DOnly", "Viewers layout: %1", "2D only", detail::kNoStandard, Qt::Key_F3 },
    { "LayoutSwap", "Viewers layout: %1", "Swap 3D/2D", detail::kNoStandard, Qt::Key_F4 },
    { "CameraPerspective", "Camera projection: %1", "Perspective view", detail::kNoStandard, Qt::Key_F5 },
    { "CameraOrthographic", "Camera projection: %1", "Orthographic view", detail::kNoStandard, Qt::Key_F6 },
    { "painting_mode", "Painting", nullptr, detail::kNoStandard, Qt::Key_F9 },
    { "rendering_mode", "Rendering (Iray)", nullptr, detail::kNoStandard, Qt::Key_F10 },
    { "DISPLAY_NEXT_CHANNEL", "Display next channel", nullptr, detail::kNoStandard, Qt::Key_C },
    { "DISPLAY_PREVIOUS_CHANNEL", "Display previous channel", nullptr, detail::kNoStandard,
        detail::kShift | Qt::Key_C },
    { "DISPLAY_MATERIAL", "Display material", nullptr, detail::kNoStandard, Qt::Key_M },
    { "DISPLAY_NEXT_ADDITIONAL_MAP", "Display next mesh map", nullptr, detail::kNoStandard, Qt::Key_B },
    { "DISPLAY_PREVIOUS_ADDITIONAL_MAP", "Display previous mesh map", nullptr, detail::kNoStandard,
        detail::kShift | Qt::Key_B },
    { "SHOW_ENTIRE_MESH", "Show entire mesh", nullptr, detail::kNoStandard, Qt::Key_F },
    { "TOGGLE_ANIMATION", "Toggle animation", nullptr, detail::kNoStandard, Qt::Key_Space },
    { "SELECT_NEXT_CAMERA", "Select next camera", nullptr, detail::kNoStandard, Qt::Key_Greater },
    { "SELECT_PREV_CAMERA", "Select previous camera", nullptr, detail::kNoStandard, Qt::Key_Less },
    { "SOLO", "Texture set isolate", nullptr, detail::kNoStandard, detail::kAlt | Qt::Key_Q },
    { "show_hide_uvtile_info", "Show/Hide UV Tile Info", nullptr, detail::kNoStandard, detail::kCtrl | Qt::Key_H },
    // Tools
    { "Paint", "Select %1 tool", "Paint", detail::kNoStandard, Qt::Key_1 },
    { "Paint_Physics", "Select %1 tool", "Physical paint", detail::kNoStandard, detail::kCtrl | Qt::Key_1 },
    { "Eraser", "Select %1 tool", "Eraser", detail::kNoStandard, Qt::Key_2 },
    { "Eraser_Physics", "Select %1 tool", "Physical eraser", detail::kNoStandard, detail::kCtrl | Qt::Key_2 },
    { "PaintProjective", "Select %1 tool", "Projection", detail::kNoStandard, Qt::Key_3 },
    { "PaintProjective_Physics", "Select %1 tool", "Physical projection", detail::kNoStandard,
        detail::kCtrl | Qt::Key_3 },
    { "Geometry", "Select %1 tool", "Polygon Fill", detail::kNoStandard, Qt::Key_4 },
    { "Smudge", "Select %1 tool", "Smudge", detail::kNoStandard, Qt::Key_5 },
    { "clone_relative", "Select %1", "Clone (relative source)", detail::kNoStandard, Qt::Key_6 },
    { "clone_absolute", "Select %1", "Clone (absolute source)", detail::kNoStandard, detail::kCtrl | Qt::Key_6 },
    { "INCREASE_TOOL_SIZE", "Increase tool size", nullptr, detail::kNoStandard, Qt::Key_BracketRight },
    { "DECREASE_TOOL_SIZE", "Decrease tool size", nullptr, detail::kNoStandard, Qt::Key_BracketLeft },
    { "INVERT_TOOL_COLOR", "Invert grayscale tool", nullptr, detail::kNoStandard, Qt::Key_X },
    { "LAZYMOUSE", "Lazy Mouse", nullptr, detail::kNoStandard, Qt::Key_D },
    { "PICK_STROKE_MATERIAL", "Pick stroke material", nullptr, detail::kNoStandard, Qt::Key_P },
    { "SYMMETRY", "Symmetry", nullptr, detail::kNoStandard, Qt::Key_L },
    { "quick_mask_idle", "Enable quick mask", nullptr, detail::kNoStandard, Qt::Key_Y },
    { "quick_mask_use", "Edit quick mask", nullptr, detail::kNoStandard, Qt::Key_U },
    { "quick_mask_invert", "Invert quick mask", nullptr, detail::kNoStandard, Qt::Key_I },
    // Projection gizmos of the viewport editors
    { "SHOW_HIDE_MANIPULATOR", "Show/Hide manipulator", nullptr, detail::kNoStandard, Qt::Key_Q },
    { "INCREASE_SIZE_MANIPULATOR", "Increase the manipulator size", nullptr, detail::kNoStandard, Qt::Key_Plus },
    { "DECREASE_SIZE_MANIPULATOR", "Decrease the manipulator size", nullptr, detail::kNoStandard, Qt::Key_Minus },
    { "cycle_manip_space", "Cycle through manipulation spaces", nullptr, detail::kNoStandard, Qt::Key_T },
    { "translate_mode", "Translate tool", nullptr, detail::kNoStandard, Qt::Key_W },
    { "rotate_mode", "Rotate tool", nullptr, detail::kNoStandard, Qt::Key_E },
    { "scale_mode", "Scale tool", nullptr, detail::kNoStandard, Qt::Key_R },
    { "surface_mode", "Surface tool", nullptr, detail::kNoStandard, detail::kShift | Qt::Key_W },
};

// In the order the paint viewer registers them.
inline constexpr MouseShortcutDefault kMouseShortcutDefaults[] = {
    { "STROKE_FREE_FORM", "Use tool", 0, Qt::LeftButton, 0 },
    { "STROKE_STRAIGHT_LINES", "Draw straight lines", Qt::ShiftModifier, Qt::LeftButton, 0 },
    { "STROKE_SNAPPED_LINES", "Draw snapped straight lines", Qt::ControlModifier | Qt::ShiftModifier, Qt::LeftButton,
        0 },
    { "CAMERA_ROTATE", "Camera rotate", Qt::AltModifier, Qt::LeftButton, 0 },
    { "SNAP_CAMERA_ROTATE", "Camera snap rotate", Qt::AltModifier | Qt::ShiftModifier, Qt::LeftButton, 0 },
    { "CAMERA_TRANSLATE", "Camera translate", Qt::AltModifier, Qt::MiddleButton, 0 },
    { "TRACKPAD_CAMERA_TRANSLATE", "Camera translate (alt.)", Qt::ControlModifier | Qt::AltModifier, Qt::LeftButton,
        0 },
    { "CAMERA_ZOOM", "Camera zoom", Qt::AltModifier, Qt::RightButton, 0 },
    { "STENCIL_ROTATE", "Stencil rotate", 0, Qt::LeftButton, Qt::Key_S },
    { "STENCIL_SNAP_ROTATE", "Stencil snap rotate", Qt::ShiftModifier, Qt::LeftButton, Qt::Key_S },
    { "STENCIL_PAN", "Stencil pan", 0, Qt::MiddleButton, Qt::Key_S },
    { "STENCIL_ZOOM", "Stencil zoom", 0, Qt::RightButton, Qt::Key_S },
    { "TOOL_SIZE_HARDNESS", "Change tool size (horizontal) / hardness (vertical)", Qt::ControlModifier, Qt::RightButton,
        0 },
    { "TOOL_FLOW_ROTATION", "Change tool flow (horizontal) / rotation (vertical)", Qt::ControlModifier, Qt::LeftButton,
        0 },
    { "CUBEMAP_ROTATE", "Rotate environment", Qt::ShiftModifier, Qt::RightButton, 0 },
    { "DOF_MOUSE_CLICK", "Auto focus", Qt::ControlModifier, Qt::MiddleButton, 0 },
    { "MATERIAL_SELECTION", "Texture set selection", Qt::ControlModifier | Qt::AltModifier, Qt::RightButton, 0 },
    { "CONTEXT_MENU", "Context menu", 0, Qt::RightButton, 0 },
    { "CLONE_SET_SOURCE", "Set Clone tool source", 0, Qt::LeftButton, Qt::Key_V },
};

// Both keys are bare letters, and no row of the action table uses N or A without a modifier. Keep
// it so when adding rows to either table, or the defaults conflict with each other from the start.
inline constexpr ModifierShortcutDefault kModifierShortcutDefaults[] = {
    { "STROKE_WITHOUT_STENCIL", "Ignore stencil mask", Qt::Key_N },
    { "CONTINUE_ACTION", "Resume previous stroke", Qt::Key_A },
};

// The row of `identifier` (exact case), or null.
const ActionShortcutDefault* actionShortcutDefault(const QString& identifier);
// The default key of `entry` on this platform.
QKeySequence defaultKeySequence(const ActionShortcutDefault& entry);
// The translated label of `entry`; null when the action's own text stands.
QString defaultLabel(const ActionShortcutDefault& entry);

// Registers `action` under its object name with its default from the table (the registry of the run, or the
// action's own key without one); an action the table does not list is left alone and reported.
void registerDefaultShortcut(QAction* action, int host = 0);

} // namespace Qvx
