/*
 * Holds pointers to the widgets and layouts of the display-settings dock and declares the two
 * steps that work on them. setupUi creates the tree under the dock, stores the pointers and ends
 * by calling retranslateUi, which can also be called alone later to refresh the texts. Before
 * setupUi the pointers are null. The struct owns nothing: Qt deletes the widgets with their
 * parents, and the pointers dangle from then on.
 */
#pragma once

// The widget tree of the "Display Settings" dock, built in one step and translated in another (context
// "ViewerSettings"), in the manner of a designer form: every child carries the object name the dock's slots
// are connected by. Layout margins are 0 everywhere.
//
// GUI thread only.
#include <QCoreApplication>

// Declared rather than included, so users of this header pull in only the widget headers they
// need; code that calls into a member has to include its class.
class QCheckBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace Qvx {

class BookmarkTabs;
class ColorButton;
class ComboBox;
class GroupWidget;
class ResourceDropZone;
class Slider;

struct ViewerSettingsForm
{
    // Supplies a static tr with the context "ViewerSettings" without making the struct a QObject.
    // The macro ends in a private section, which is why a public label has to follow it even in a
    // struct.
    Q_DECLARE_TR_FUNCTIONS(ViewerSettings)

public:
    void setupUi(QWidget* dock);
    void retranslateUi(QWidget* dock);

    QVBoxLayout* verticalLayout_5 = nullptr;
    QFrame* viewerModeFrame = nullptr;
    QHBoxLayout* viewerModeLayout = nullptr;
    QLabel* label = nullptr;
    ComboBox* viewmodebox = nullptr;
    BookmarkTabs* tabs = nullptr;
    QFrame* dummyframe = nullptr;
    QVBoxLayout* verticalLayout_6 = nullptr;
    QWidget* areaEdition = nullptr;
    QVBoxLayout* temporarySettingsStorage = nullptr;
    QFrame* view_SettingsX = nullptr;
    QVBoxLayout* verticalLayout_viewSettings = nullptr;

    QFrame* view_SettingsMaterial = nullptr;
    QVBoxLayout* gridLayout_3 = nullptr;
    QGroupBox* parametersEnvBox = nullptr;
    QGridLayout* parametersEnvLayout = nullptr;
    QLabel* label_3 = nullptr;
    ResourceDropZone* pbrCubemap = nullptr;
    Slider* cubemapOpacity = nullptr;
    Slider* pbrExposure = nullptr;
    Slider* envRotation = nullptr;
    Slider* envBlur = nullptr;
    QGroupBox* parametersShadowBox = nullptr;
    QGridLayout* parametersShadowsLayout = nullptr;
    QCheckBox* shadows = nullptr;
    QLabel* shadowmodelabel = nullptr;
    ComboBox* shadowmode = nullptr;
    Slider* shadowopacity = nullptr;
    QWidget* areaVisualisation = nullptr;
    QGridLayout* gridLayout_Visualisation = nullptr;
    // Where the exposure and the rotation go in the visualisation mode, above the dome.
    QGridLayout* gridLayout_Visualisation_Env = nullptr;
    GroupWidget* irayEnvironmentGroup = nullptr;

    // Root of the viewport page. setupUi makes it a direct child of the dock but adds it to no
    // layout, so whoever shows the page has to place it.
    QFrame* viewportSettings = nullptr;
    QVBoxLayout* viewportSettingsLayout = nullptr;
    QGroupBox* textureFilteringGroupBox = nullptr;
    QGridLayout* textureFilteringLayout = nullptr;
    QLabel* anisotropyFilteringLabel = nullptr;
    ComboBox* anisotropySamplingComboBox = nullptr;
    QLabel* mipmapBiasLabel = nullptr;
    ComboBox* mipmapBiasComboBox = nullptr;
    QGroupBox* cameraFrameGroup = nullptr;
    QHBoxLayout* viewportSettingsGridLayout_cameraFrame = nullptr;
    // Stays null after setupUi, unlike the other members, so test it before use.
    QWidget* cameraGateSettings = nullptr;
    QGroupBox* toolDisplayGroup = nullptr;
    QGridLayout* viewportSettingsGridLayout_1 = nullptr;
    QCheckBox* hideStencil = nullptr;
    Slider* stencilOpacity = nullptr;
    QWidget* projectionPreviewChannel = nullptr;
    QHBoxLayout* projectionChannelLayout = nullptr;
    QLabel* projectionChannelLabel = nullptr;
    ComboBox* projectionChannelComboBox = nullptr;
    QGroupBox* wireframeGroupBox = nullptr;
    QGridLayout* wireframeLayout = nullptr;
    QCheckBox* wireframe_checkBox = nullptr;
    QLabel* wireframeColorLabel = nullptr;
    ColorButton* wireframeColor = nullptr;
    Slider* wireframeOpacity = nullptr;
    QGroupBox* channelDisplayGroupBox = nullptr;
    QGridLayout* viewportSettingsGridLayout_3 = nullptr;
    QFrame* view_SettingsSolo = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QCheckBox* soloUnlit = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QCheckBox* scaleEnable = nullptr;
    QSpinBox* scale = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QCheckBox* hdrColorsEnable = nullptr;
    QToolButton* positiveColor = nullptr;
    QToolButton* negativeColor = nullptr;
    // Made as an empty frame, with neither layout nor children.
    QFrame* view_SettingsAdditionalMap = nullptr;
};

} // namespace Qvx
