#pragma once

// The commands that act on all viewers, one QAction each with a fixed object name and default shortcut:
// stepping the shown channel or mesh map, showing the material, pausing a stroke's animation, the texture
// export, showing the entire mesh, cycling the scene cameras and the three quick-mask commands. Every action
// is registered with the shortcut registry under its object name; all but the two camera actions are added to
// every viewer, the camera actions to the main window. The viewer core owns the actions and handles them.
//
// Threads: the GUI thread only.
#include <QList>
#include <QObject>
#include <array>

class QAction;

namespace Qvx {

class ViewerActions : public QObject
{
    Q_OBJECT

public:
    enum Id
    {
        DisplayNextChannel,
        DisplayPreviousChannel,
        DisplayMaterial,
        DisplayNextAdditionalMap,
        DisplayPreviousAdditionalMap,
        ToggleAnimation,
        ExportAllChannels,
        ShowEntireMesh,
        SelectNextCamera,
        SelectPrevCamera,
        QuickMaskIdle,
        QuickMaskUse,
        QuickMaskInvert,
        Count,
    };
    struct Row
    {
        const char* objectName;
        const char* text;
        const char* shortcutLabel; // the camera actions have no text
        bool checkable;
        const char* shortcut;
        bool onViewers;
    };
    static const std::array<Row, Count>& table();

    // How the quick-mask actions show a selection editor state (0 none possible, 1 off, 2 edited, 3 in use).
    struct QuickMaskLook
    {
        bool enableChecked;
        bool enableEnabled;
        bool editChecked;
        bool editEnabled;
        bool invertEnabled;
    };
    static QuickMaskLook quickMaskLook(int state);

    explicit ViewerActions(QObject* parent = nullptr);
    ~ViewerActions() override;

    QAction* action(Id id) const;
    // The actions every viewer gets, in table order.
    QList<QAction*> viewerActions() const;
    // Registers every action with the shortcut registry of the run (the camera actions as window actions).
    void registerShortcuts();
    // Places the actions in the Viewport menu and "Export Textures..." in the File menu of the main window,
    // when there is one.
    void addToMenus();
    void setQuickMaskState(int state);
    // The five display actions follow the open project.
    void setDisplayActionsEnabled(bool enabled);

private:
    std::array<QAction*, Count> actions_ {};
};

} // namespace Qvx
