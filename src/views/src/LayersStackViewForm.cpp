/*
 * Builds the panel's widgets in one pass: a tool strip above a list, both held by a vertical
 * layout installed on the panel. The setup creates and names the widgets, then fills in the texts,
 * then connects slots by name, and the last two steps rely on the pointers and object names set
 * before them. The texts can be applied again later, but not before the setup, because the button
 * pointers are null until then.
 */
#include "views/src/LayersStackViewForm.h"

#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/ListView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// The form is not a QObject and has no tr() of its own, so the translation context is passed by
// hand.
QString tr(const char* text)
{
    return QCoreApplication::translate("LayersStackView", text);
}

} // namespace

void LayersStackViewForm::setupUi(QWidget* panel)
{
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("LayersStackView"));
    panel->resize(342, 323);
    verticalLayout = new QVBoxLayout(panel);
    verticalLayout->setSpacing(4);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setSpacing(0);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(4, 4, 4, 4);
    channelSelector = new ComboBox(panel);
    channelSelector->setObjectName(QStringLiteral("channelSelector"));
    channelSelector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    horizontalLayout->addWidget(channelSelector);
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    pluginsLayout = new QHBoxLayout();
    pluginsLayout->setSpacing(0);
    pluginsLayout->setObjectName(QStringLiteral("pluginsLayout"));
    pluginsLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->addLayout(pluginsLayout);
    // Appends to the strip, so the order of the calls below is the buttons' order in the layout.
    const auto button = [&](const char* name) {
        auto* made = new QToolButton(panel);
        made->setObjectName(QString::fromLatin1(name));
        horizontalLayout->addWidget(made);
        return made;
    };
    addLayer = button("addLayer");
    QSizePolicy fixed(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fixed.setHorizontalStretch(0);
    fixed.setVerticalStretch(0);
    // setSizePolicy replaces the whole policy, so the button's own height-for-width flag is
    // carried over first.
    fixed.setHeightForWidth(addLayer->sizePolicy().hasHeightForWidth());
    addLayer->setSizePolicy(fixed);
    addFillLayer = button("addFillLayer");
    addPresetLayer = button("addPresetLayer");
    addFolder = button("addFolder");
    addFolder->setEnabled(true);
    deleteLayer = button("deleteLayer");
    // Index 1 is the spacer (0 is the selector, 2 the plug-in layout, 3 to 7 the buttons), so it
    // takes the spare width. An item inserted before it would shift this index.
    horizontalLayout->setStretch(1, 1);
    verticalLayout->addLayout(horizontalLayout);
    scrollArea = new ListView(panel);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    verticalLayout->addWidget(scrollArea);
    verticalLayout->setStretch(1, 1);

    retranslateUi(panel);
    // Matches slots named on_<object name>_<signal> against the panel's children, so it must
    // follow the naming of every widget.
    QMetaObject::connectSlotsByName(panel);
}

void LayersStackViewForm::retranslateUi(QWidget* panel)
{
    panel->setWindowTitle(tr("Form"));
    addLayer->setToolTip(tr("Add a layer"));
    addLayer->setText(QString());
    addFillLayer->setToolTip(tr("Add a fill layer"));
    addFillLayer->setText(QString());
    addPresetLayer->setToolTip(tr("Add a smart material"));
    addPresetLayer->setText(QString());
    addFolder->setToolTip(tr("Add a folder"));
    addFolder->setText(QString());
    deleteLayer->setToolTip(tr("Remove selected layer"));
    deleteLayer->setText(QString());
}

} // namespace Qvx
