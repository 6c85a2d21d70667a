#pragma once

class QHBoxLayout;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace Qvx {

class ComboBox;
class ListView;

// The widgets of the layer stack panel's form: the tool strip (channel selector, room for plug-in buttons, the
// add and remove buttons) above the list of rows. Scripts and the style sheet address them by object name; the
// buttons get their pictures from the style sheet only. Every widget is a child of the panel; the form owns
// nothing. GUI thread only.
struct LayersStackViewForm
{
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    ComboBox* channelSelector = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QHBoxLayout* pluginsLayout = nullptr;
    QToolButton* addLayer = nullptr;
    QToolButton* addFillLayer = nullptr;
    QToolButton* addPresetLayer = nullptr;
    QToolButton* addFolder = nullptr;
    QToolButton* deleteLayer = nullptr;
    ListView* scrollArea = nullptr;

    // Builds the widgets into `panel`, translates them, then connects the panel's slots by name.
    void setupUi(QWidget* panel);
    // The texts, in the context "LayersStackView".
    void retranslateUi(QWidget* panel);
};

} // namespace Qvx
