/*
 * Builds the display-settings dock's child widgets under a given widget and gives them their
 * translated texts. Small helpers create, name and configure the widgets, setupUi arranges them,
 * and its last step calls retranslateUi, which needs the widgets to exist. The mode row, the tabs
 * and a holder frame go into the dock's own layout; the environment page is nested in the holder,
 * while the viewport page is a child of the dock that setupUi adds to no layout. Qt parents own
 * the widgets, so the form's pointers are valid only as long as those widgets live.
 */
#include "painteditor/src/ViewerSettingsForm.h"

#include "k7widgets/src/BookmarkTabs.h"
#include "k7widgets/src/ColorButton.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/GroupWidget.h"
#include "k7widgets/src/Slider.h"
#include "views/src/ResourceDropZone.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// Returns the widget it was given, its own type kept by the template, so that creating, naming and
// storing it in a member fit in one expression. The string repeats the member's name; a typo still
// compiles but breaks every lookup by object name.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Names a layout and clears the margins the style would otherwise supply. Spacing is left alone,
// so a layout with no later spacing call uses the style's default.
template <typename L> L* layoutOf(L* layout, const char* name)
{
    layout->setObjectName(QLatin1String(name));
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The precision is passed on only when it is 0 or more; the default of -1 leaves whatever Slider
// starts with. Here pbrExposure uses that default, while the 0 to 100 sliders and envRotation ask
// for 0.
Slider* slider(QWidget* parent, const char* name, double min, double max, int precision = -1)
{
    auto* made = named(new Slider(parent), name);
    made->setMin(min);
    made->setMax(max);
    if (precision >= 0)
        made->setPrecision(precision);
    return made;
}

// The shape is the number of a QFrame::Shape, cast unchecked: 2, for example, is QFrame::Panel.
QFrame* frame(QWidget* parent, const char* name, int shape)
{
    auto* made = named(new QFrame(parent), name);
    made->setFrameShape(QFrame::Shape(shape));
    return made;
}

} // namespace

// To be called once per dock, on a widget with no layout yet: Qt refuses a second layout on the
// same widget, and a second run would overwrite the members while the first set of children lives
// on. Deleting the dock deletes everything made here.
void ViewerSettingsForm::setupUi(QWidget* dock)
{
    dock->setObjectName(QStringLiteral("ViewerSettings"));
    dock->resize(614, 801);
    dock->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    verticalLayout_5 = layoutOf(new QVBoxLayout(dock), "verticalLayout_5");
    viewerModeFrame = named(new QFrame(dock), "viewerModeFrame");
    viewerModeLayout = layoutOf(new QHBoxLayout(viewerModeFrame), "viewerModeLayout");
    label = named(new QLabel(viewerModeFrame), "label");
    viewmodebox = named(new ComboBox(viewerModeFrame), "viewmodebox");
    viewerModeLayout->addWidget(label);
    viewerModeLayout->addWidget(viewmodebox, 1);
    verticalLayout_5->addWidget(viewerModeFrame);
    tabs = named(new BookmarkTabs(dock), "tabs");
    // Stretch 1 gives the tabs the spare height of the dock; setupUi itself adds no page to them.
    verticalLayout_5->addWidget(tabs, 1);

    dummyframe = named(new QFrame(dock), "dummyframe");
    verticalLayout_6 = layoutOf(new QVBoxLayout(dummyframe), "verticalLayout_6");
    areaEdition = named(new QWidget(dummyframe), "areaEdition");
    // Holds only until verticalLayout_6 lays areaEdition out, which then sets its size and
    // position.
    areaEdition->setGeometry(0, 0, 587, 439);
    temporarySettingsStorage = layoutOf(new QVBoxLayout(areaEdition), "temporarySettingsStorage");
    view_SettingsX = named(new QFrame(areaEdition), "view_SettingsX");
    verticalLayout_viewSettings = layoutOf(new QVBoxLayout(view_SettingsX), "verticalLayout_viewSettings");
    temporarySettingsStorage->addWidget(view_SettingsX);
    verticalLayout_6->addWidget(areaEdition);
    verticalLayout_5->addWidget(dummyframe);

    // The environment page.
    view_SettingsMaterial = frame(view_SettingsX, "view_SettingsMaterial", 2);
    verticalLayout_viewSettings->addWidget(view_SettingsMaterial);
    // The expanding spacer takes the height left under the page and so keeps the page at the top;
    // the layout owns it.
    verticalLayout_viewSettings->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // A vertical box in spite of its name: environment group, shadow group and visualisation area
    // are stacked in the order they are added.
    gridLayout_3 = layoutOf(new QVBoxLayout(view_SettingsMaterial), "gridLayout_3");

    parametersEnvBox = named(new QGroupBox(view_SettingsMaterial), "parametersEnvBox");
    parametersEnvLayout = layoutOf(new QGridLayout(parametersEnvBox), "parametersEnvLayout");
    label_3 = named(new QLabel(parametersEnvBox), "label_3");
    parametersEnvLayout->addWidget(label_3, 0, 0);
    pbrCubemap = named(ResourceDropZone::create(parametersEnvBox), "pbrCubemap");
    parametersEnvLayout->addWidget(pbrCubemap, 0, 1);
    cubemapOpacity = slider(parametersEnvBox, "cubemapOpacity", 0, 100, 0);
    // The trailing arguments are row, column, row span and column span: 1, 0, 1, 2 puts the slider
    // in row 1 across both columns, under the label and the drop zone of row 0.
    parametersEnvLayout->addWidget(cubemapOpacity, 1, 0, 1, 2);
    pbrExposure = slider(parametersEnvBox, "pbrExposure", -10, 10);
    // The two properties note the slider's place in the visualisation mode: row 0 of the layout
    // with this object name, with envRotation in row 1. The string has to match the name given to
    // gridLayout_Visualisation_Env below, since the compiler can't check it.
    pbrExposure->setProperty("visualisation_row", 0);
    pbrExposure->setProperty("visualisation_layout", QStringLiteral("gridLayout_Visualisation_Env"));
    parametersEnvLayout->addWidget(pbrExposure, 2, 0, 1, 2);
    envRotation = slider(parametersEnvBox, "envRotation", 0, 360, 0);
    envRotation->setProperty("visualisation_row", 1);
    envRotation->setProperty("visualisation_layout", QStringLiteral("gridLayout_Visualisation_Env"));
    parametersEnvLayout->addWidget(envRotation, 3, 0, 1, 2);
    envBlur = slider(parametersEnvBox, "envBlur", 0, 100, 0);
    parametersEnvLayout->addWidget(envBlur, 4, 0, 1, 2);
    gridLayout_3->addWidget(parametersEnvBox);

    parametersShadowBox = named(new QGroupBox(view_SettingsMaterial), "parametersShadowBox");
    parametersShadowsLayout = layoutOf(new QGridLayout(parametersShadowBox), "parametersShadowsLayout");
    shadows = named(new QCheckBox(parametersShadowBox), "shadows");
    // The one check box set to start checked; the others are left as they are constructed.
    shadows->setChecked(true);
    // Rows 0 to 5 stay empty and take no height, so the check box still appears at the top of the
    // group. Only the order of the row numbers counts.
    parametersShadowsLayout->addWidget(shadows, 6, 0);
    shadowmodelabel = named(new QLabel(parametersShadowBox), "shadowmodelabel");
    parametersShadowsLayout->addWidget(shadowmodelabel, 7, 0);
    shadowmode = named(new ComboBox(parametersShadowBox), "shadowmode");
    parametersShadowsLayout->addWidget(shadowmode, 7, 1);
    shadowopacity = slider(parametersShadowBox, "shadowopacity", 0, 100, 0);
    parametersShadowsLayout->addWidget(shadowopacity, 8, 0, 1, 2);
    gridLayout_3->addWidget(parametersShadowBox);

    areaVisualisation = named(new QWidget(view_SettingsMaterial), "areaVisualisation");
    areaVisualisation->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    gridLayout_Visualisation = layoutOf(new QGridLayout(areaVisualisation), "gridLayout_Visualisation");
    // Made without a parent, because addLayout on the next line hands it to the outer grid. It is
    // still empty after setupUi; exposure and rotation start out in parametersEnvLayout.
    gridLayout_Visualisation_Env = layoutOf(new QGridLayout(), "gridLayout_Visualisation_Env");
    gridLayout_Visualisation->addLayout(gridLayout_Visualisation_Env, 0, 0);
    irayEnvironmentGroup = named(new GroupWidget(areaVisualisation), "irayEnvironmentGroup");
    irayEnvironmentGroup->setCollapsed(false);
    gridLayout_Visualisation->addWidget(irayEnvironmentGroup, 1, 0);
    gridLayout_Visualisation->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    gridLayout_3->addWidget(areaVisualisation);

    // The viewport page.
    viewportSettings = frame(dock, "viewportSettings", 2);
    viewportSettingsLayout = layoutOf(new QVBoxLayout(viewportSettings), "viewportSettingsLayout");
    viewportSettingsLayout->setSpacing(8);

    textureFilteringGroupBox = named(new QGroupBox(viewportSettings), "textureFilteringGroupBox");
    textureFilteringLayout = layoutOf(new QGridLayout(textureFilteringGroupBox), "textureFilteringLayout");
    textureFilteringLayout->setHorizontalSpacing(16);
    textureFilteringLayout->setVerticalSpacing(4);
    anisotropyFilteringLabel = named(new QLabel(textureFilteringGroupBox), "anisotropyFilteringLabel");
    textureFilteringLayout->addWidget(anisotropyFilteringLabel, 0, 0);
    anisotropySamplingComboBox = named(new ComboBox(textureFilteringGroupBox), "anisotropySamplingComboBox");
    anisotropySamplingComboBox->setToolTipDuration(-2);
    textureFilteringLayout->addWidget(anisotropySamplingComboBox, 0, 1);
    mipmapBiasLabel = named(new QLabel(textureFilteringGroupBox), "mipmapBiasLabel");
    textureFilteringLayout->addWidget(mipmapBiasLabel, 1, 0);
    mipmapBiasComboBox = named(new ComboBox(textureFilteringGroupBox), "mipmapBiasComboBox");
    mipmapBiasComboBox->setToolTipDuration(-2);
    textureFilteringLayout->addWidget(mipmapBiasComboBox, 1, 1);
    viewportSettingsLayout->addWidget(textureFilteringGroupBox);

    cameraFrameGroup = named(new QGroupBox(viewportSettings), "cameraFrameGroup");
    // Created empty: setupUi adds nothing to this row and leaves cameraGateSettings null.
    viewportSettingsGridLayout_cameraFrame
        = layoutOf(new QHBoxLayout(cameraFrameGroup), "viewportSettingsGridLayout_cameraFrame");
    viewportSettingsLayout->addWidget(cameraFrameGroup);

    toolDisplayGroup = named(new QGroupBox(viewportSettings), "toolDisplayGroup");
    viewportSettingsGridLayout_1 = layoutOf(new QGridLayout(toolDisplayGroup), "viewportSettingsGridLayout_1");
    viewportSettingsGridLayout_1->setHorizontalSpacing(4);
    viewportSettingsGridLayout_1->setVerticalSpacing(4);
    // Column 1 takes the spare width, while column 0 never gets narrower than 90 pixels. The
    // widgets that span three columns run across both.
    viewportSettingsGridLayout_1->setColumnStretch(1, 1);
    viewportSettingsGridLayout_1->setColumnMinimumWidth(0, 90);
    hideStencil = named(new QCheckBox(toolDisplayGroup), "hideStencil");
    viewportSettingsGridLayout_1->addWidget(hideStencil, 0, 0);
    stencilOpacity = slider(toolDisplayGroup, "stencilOpacity", 0, 100, 0);
    viewportSettingsGridLayout_1->addWidget(stencilOpacity, 1, 0, 1, 3);
    // Wrapping the label and the combo box in one widget lets a single setVisible or setEnabled
    // call act on both.
    projectionPreviewChannel = named(new QWidget(toolDisplayGroup), "projectionPreviewChannel");
    projectionChannelLayout = layoutOf(new QHBoxLayout(projectionPreviewChannel), "projectionChannelLayout");
    projectionChannelLayout->setSpacing(4);
    projectionChannelLabel = named(new QLabel(projectionPreviewChannel), "projectionChannelLabel");
    projectionChannelComboBox = named(new ComboBox(projectionPreviewChannel), "projectionChannelComboBox");
    projectionChannelLayout->addWidget(projectionChannelLabel);
    projectionChannelLayout->addWidget(projectionChannelComboBox);
    viewportSettingsGridLayout_1->addWidget(projectionPreviewChannel, 2, 0, 1, 3);
    viewportSettingsLayout->addWidget(toolDisplayGroup);

    wireframeGroupBox = named(new QGroupBox(viewportSettings), "wireframeGroupBox");
    wireframeLayout = layoutOf(new QGridLayout(wireframeGroupBox), "wireframeLayout");
    wireframeLayout->setHorizontalSpacing(4);
    wireframeLayout->setVerticalSpacing(4);
    wireframeLayout->setColumnStretch(1, 1);
    wireframeLayout->setColumnMinimumWidth(0, 90);
    wireframe_checkBox = named(new QCheckBox(wireframeGroupBox), "wireframe_checkBox");
    wireframeLayout->addWidget(wireframe_checkBox, 4, 0);
    wireframeColorLabel = named(new QLabel(wireframeGroupBox), "wireframeColorLabel");
    wireframeLayout->addWidget(wireframeColorLabel, 5, 0);
    wireframeColor = named(new ColorButton(wireframeGroupBox), "wireframeColor");
    wireframeColor->setMinimumSize(16, 16);
    wireframeLayout->addWidget(wireframeColor, 5, 1);
    wireframeOpacity = slider(wireframeGroupBox, "wireframeOpacity", 0, 100, 0);
    wireframeLayout->addWidget(wireframeOpacity, 6, 0, 1, 3);
    viewportSettingsLayout->addWidget(wireframeGroupBox);

    channelDisplayGroupBox = named(new QGroupBox(viewportSettings), "channelDisplayGroupBox");
    viewportSettingsGridLayout_3 = layoutOf(new QGridLayout(channelDisplayGroupBox), "viewportSettingsGridLayout_3");
    viewportSettingsGridLayout_3->setHorizontalSpacing(8);
    viewportSettingsGridLayout_3->setVerticalSpacing(4);
    viewportSettingsGridLayout_3->setColumnStretch(1, 1);
    viewportSettingsGridLayout_3->setColumnMinimumWidth(0, 90);
    view_SettingsSolo = frame(channelDisplayGroupBox, "view_SettingsSolo", 4);
    verticalLayout_2 = layoutOf(new QVBoxLayout(view_SettingsSolo), "verticalLayout_2");
    verticalLayout_3 = layoutOf(new QVBoxLayout(), "verticalLayout_3");
    verticalLayout_2->addLayout(verticalLayout_3);
    soloUnlit = named(new QCheckBox(view_SettingsSolo), "soloUnlit");
    verticalLayout_3->addWidget(soloUnlit);
    horizontalLayout_2 = layoutOf(new QHBoxLayout(), "horizontalLayout_2");
    horizontalLayout_2->setSpacing(8);
    scaleEnable = named(new QCheckBox(view_SettingsSolo), "scaleEnable");
    scale = named(new QSpinBox(view_SettingsSolo), "scale");
    scale->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The lower bound keeps 0 out of the scale. A new QSpinBox holds 0, so this call raises it to
    // 1, and a value such as 80 set later is cut to 50.
    scale->setRange(1, 50);
    horizontalLayout_2->addWidget(scaleEnable);
    horizontalLayout_2->addWidget(scale, 1);
    verticalLayout_3->addLayout(horizontalLayout_2);
    horizontalLayout_3 = layoutOf(new QHBoxLayout(), "horizontalLayout_3");
    horizontalLayout_3->setSpacing(8);
    hdrColorsEnable = named(new QCheckBox(view_SettingsSolo), "hdrColorsEnable");
    positiveColor = named(new QToolButton(view_SettingsSolo), "positiveColor");
    negativeColor = named(new QToolButton(view_SettingsSolo), "negativeColor");
    horizontalLayout_3->addWidget(hdrColorsEnable);
    horizontalLayout_3->addWidget(positiveColor);
    horizontalLayout_3->addWidget(negativeColor);
    // Takes the spare width at the right end, which keeps the check box and both colour buttons
    // together on the left.
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_3->addLayout(horizontalLayout_3);
    viewportSettingsGridLayout_3->addWidget(view_SettingsSolo, 8, 0, 1, 3);
    view_SettingsAdditionalMap = frame(channelDisplayGroupBox, "view_SettingsAdditionalMap", 2);
    viewportSettingsGridLayout_3->addWidget(view_SettingsAdditionalMap, 9, 0, 1, 3);
    viewportSettingsLayout->addWidget(channelDisplayGroupBox);

    // Has to come after the last widget is made, because retranslateUi dereferences the members
    // without a null test.
    retranslateUi(dock);
}

// Can be run again after setupUi when the application language changes, as it only overwrites
// texts and creates nothing. The lookup goes by the English source text within the context
// "ViewerSettings", so rewording a string here loses its translation until the catalogue follows.
// The dock argument is ignored.
void ViewerSettingsForm::retranslateUi(QWidget*)
{
    label->setText(tr("View mode"));
    parametersEnvBox->setTitle(tr("Environment"));
    label_3->setText(tr("Environment Map"));
    cubemapOpacity->setText(tr("Environment Opacity"));
    pbrExposure->setText(tr("Environment Exposure (EV)"));
    envRotation->setText(tr("Environment Rotation"));
    envBlur->setText(tr("Environment Blur"));
    parametersShadowBox->setTitle(tr("Shadows"));
    shadows->setText(tr("Shadows"));
    shadowmodelabel->setText(tr("Computation mode"));
    shadowopacity->setText(tr("Shadows opacity"));
    textureFilteringGroupBox->setTitle(tr("Texture filtering"));
    anisotropyFilteringLabel->setText(tr("Anisotropic Filtering"));
    // The compiler joins the two literals, so the lookup key is the whole text and the place of
    // the line break does not matter.
    anisotropyFilteringLabel->setToolTip(tr("Anisotropic filtering improves the texture quality when viewing at "
                                            "oblique angles. High quality values may result in loss of performances."));
    mipmapBiasLabel->setText(tr("MipMap bias"));
    mipmapBiasLabel->setToolTip(tr("Offset the MipMap level of detail to improve texture quality. Sharp values can "
                                   "result in loss of performances and jagged textures."));
    cameraFrameGroup->setTitle(tr("Camera frame"));
    toolDisplayGroup->setTitle(tr("Tool display"));
    hideStencil->setText(tr("Hide stencil when painting"));
    stencilOpacity->setText(tr("Stencil display opacity"));
    projectionChannelLabel->setText(tr("Projection preview channel"));
    wireframeGroupBox->setTitle(tr("Mesh wireframe"));
    wireframe_checkBox->setText(tr("Show mesh wireframe"));
    wireframeColorLabel->setText(tr("Wireframe color"));
    wireframeOpacity->setText(tr("Wireframe opacity"));
    channelDisplayGroupBox->setTitle(tr("Channel display"));
    soloUnlit->setText(tr("Display solo view without lighting (unlit)"));
    scaleEnable->setText(tr("Scale HDR values"));
    hdrColorsEnable->setText(tr("Use +/- color for HDR values"));
    // The colour buttons are given no words, so the tool tips are the only text here that tells
    // positive from negative.
    positiveColor->setText(QString());
    positiveColor->setToolTip(tr("Select positive color"));
    negativeColor->setText(QString());
    negativeColor->setToolTip(tr("Select negative color"));
}

} // namespace Qvx
