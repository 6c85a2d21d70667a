/*
 * Builds the whole dialog in its constructor: every box is created first, then each finding either
 * fills its box or hides it together with its icon. One grid holds it all, with the icons in
 * column 0 and the boxes in column 1; row 0 is the header, rows 1 to 4 are disk, OpenGL, GPU with
 * driver, and TDR, row 5 is a stretch and row 6 the buttons. Nothing changes after construction
 * except the check box, which the caller reads once exec() has returned.
 */
#include "k7paint/src/ConfigurationIssuesDialog.h"

#include "k7applicationstate/src/ProductName.h"
#include "k7paint/src/K7PaintConstants.h"
#include "k7paint/src/ProjectFormParts.h"
#include "k7widgets/src/Style.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// This and the next two helpers nest from the inside out, as in html(paragraph(bold(x))), and
// html() comes last because it makes the complete document for a label.
QString bold(const QString& text)
{
    return QStringLiteral("<strong>%1</strong>").arg(text);
}
QString paragraph(const QString& text)
{
    return QStringLiteral("<p>%1</p>").arg(text);
}
QString html(const QString& text)
{
    return QStringLiteral("<html><body>%1</body></html>").arg(text);
}
// An empty list still gives an empty <ul></ul> pair.
QString bulletList(const QStringList& items)
{
    QString list = QStringLiteral("<ul>");
    for (const QString& item : items)
        list += QStringLiteral("<li>%1</li>").arg(item);
    return list + QStringLiteral("</ul>");
}

// The two parts the constructor needs later: the frame to hide the row, the label to fill it. Both
// belong to their Qt parents, so copying a Box copies no widget.
struct Box
{
    QFrame* frame = nullptr;
    QLabel* text = nullptr;
};

} // namespace

// Plain pointers to objects that the dialog owns through Qt's parent chain; nothing is deleted
// here.
struct ConfigurationIssuesDialog::Impl_
{
    QGridLayout* grid = nullptr;
    QCheckBox* dontAskAgain = nullptr;

    // Needs `grid` to be set already. Object names come from `name`: "diskIssues" gives
    // "diskIssuesBox", "diskIssuesLayout" and "diskIssuesTitle", while the text label gets the
    // bare name. The text stays empty until the constructor fills it.
    Box addBox(QWidget* dialog, int row, const char* name, const QString& title)
    {
        const QString base = QString::fromLatin1(name);
        Box box;
        box.frame = new QFrame(dialog);
        box.frame->setObjectName(base + QStringLiteral("Box"));
        auto* layout = new QVBoxLayout(box.frame);
        layout->setObjectName(base + QStringLiteral("Layout"));
        layout->setContentsMargins(0, 0, 0, 10);
        auto* heading = new QLabel(title, box.frame);
        heading->setObjectName(base + QStringLiteral("Title"));
        layout->addWidget(heading);
        box.text = new QLabel(box.frame);
        box.text->setObjectName(base);
        box.text->setWordWrap(true);
        layout->addWidget(box.text);
        grid->addWidget(box.frame, row, 1);
        return box;
    }
    // The box and its warning icon.
    void hideRow(QWidget* widget)
    {
        // The widget stays in the grid, so its position can still be looked up, but a hidden
        // widget takes no space in the layout.
        widget->hide();
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(widget), &row, &column, &rows, &columns);
        // The icon is found by its row alone, so `widget` must be a direct item of the grid and
        // the icons must already be in column 0. Called before the icon loop, this would leave the
        // icon showing beside an empty row.
        if (QLayoutItem* icon = grid->itemAtPosition(row, 0))
            if (icon->widget())
                icon->widget()->hide();
    }
};

ConfigurationIssuesDialog::ConfigurationIssuesDialog(GpuIssue gpuIssue, int tdrIssue, bool openGlFailed,
    const QPair<QString, QString>& lowDisk, const SystemInfo::OpenGlInfo& openGlInfo, const QString& openGlError,
    bool showMainGpuHint, QWidget* parent)
    : QDialog(parent)
    , impl_(std::make_unique<Impl_>())
{
    Impl_* d = impl_.get();
    // The name is set only when none is there yet.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ConfigurationIssuesDialog"));
    setWindowTitle(tr("Configuration Issues"));
    resize(700, 270);
    // Passing `this` makes the grid the dialog's layout. It has to exist before the first addBox()
    // call.
    d->grid = named(new QGridLayout(this), "gridLayout");
    d->grid->setVerticalSpacing(10);

    auto* header = named(new QFrame(this), "headerBox");
    auto* headerLayout = named(new QVBoxLayout(header), "headerLayout");
    auto* gpuName = named(new QLabel(header), "gpuName");
    auto* nb = named(new QLabel(header), "nb");
    headerLayout->addWidget(gpuName);
    headerLayout->addWidget(nb);
    d->grid->addWidget(header, 0, 1);
    const Box disk = d->addBox(this, 1, "diskIssues", tr("DISK SPACE"));
    // This box is for the OpenGL failure. What `gpuIssue` reports goes into the driver box in the
    // next row.
    const Box gpu = d->addBox(this, 2, "gpuIssues", tr("GPU ISSUE"));
    const Box driver = d->addBox(this, 3, "driverIssues", tr("DRIVER ISSUE"));
    const Box tdr = d->addBox(this, 4, "tdrIssues", tr("TDR ISSUE"));
    // Takes up the spare height, so the boxes stay together at the top and the buttons at the
    // bottom.
    d->grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 1);
    // The check box has no text of its own; its label sits in the next column, so the two have to
    // be hidden separately.
    d->dontAskAgain = named(new QCheckBox(this), "dontAskAgain");
    d->grid->addWidget(d->dontAskAgain, 6, 0, Qt::AlignTop);
    // Created without a parent; addLayout() below hands it to the grid, which then owns it.
    auto* bottom = named(new QHBoxLayout, "horizontalLayout");
    bottom->setSpacing(8);
    auto* infos = named(new QWidget(this), "additionalInfos");
    auto* infosLayout = named(new QVBoxLayout(infos), "additionalInfosLayout");
    infosLayout->setSpacing(0);
    infosLayout->setContentsMargins(0, 0, 0, 0);
    auto* dontAskAgainLabel = named(new QLabel(tr("Don't show me this popup again"), infos), "dontAskAgainLabel");
    auto* tdrDontAskAgain
        = named(new QLabel(tr("This Window will reappear if the TDR value changes again"), infos), "tdrDontAskAgain");
    infosLayout->addWidget(dontAskAgainLabel, 0, Qt::AlignTop);
    infosLayout->addWidget(tdrDontAskAgain, 0, Qt::AlignBottom);
    bottom->addWidget(infos);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* quit = named(new QPushButton(tr("Quit"), this), "quit");
    auto* keepGoing = named(new QPushButton(tr("Continue anyway"), this), "keepGoing");
    bottom->addWidget(quit);
    bottom->addWidget(keepGoing);
    d->grid->addLayout(bottom, 6, 1);
    // reject() makes exec() return 0 and accept() makes it return 1. The caller stops the
    // application on 0.
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(keepGoing, &QPushButton::clicked, this, &QDialog::accept);

    // Rows 1 to 4: the warning icons.
    for (int row = 1; row <= d->grid->rowCount() - 3; ++row) {
        auto* icon = new QLabel(this);
        // "style:" is a Qt search-path prefix, so the image is found only if that prefix has been
        // registered.
        icon->setPixmap(QIcon(QStringLiteral("style:ImagesGUI/warning.svg")).pixmap(13, 13));
        d->grid->addWidget(icon, row, 0, Qt::AlignTop);
    }

    const QString product = productDisplayName();
    // name() gives the "#rrggbb" form that the style attributes below need. It is read once, so an
    // open dialog does not follow a later colour change.
    const QString warningColor = Style::roleColor(0).name();
    gpuName->setText(
        html(paragraph(tr("%1 is running on your %2 GPU.").arg(bold(product), bold(openGlInfo.glRenderer)))));

    // Just one of these texts can appear, as gpuIssue holds a single finding. GPU_OK reaches the
    // default branch, which removes the row.
    switch (gpuIssue) {
    case GPU_UNRECOGNIZED:
        driver.text->setText(html(paragraph(tr("Your GPU is not <span style=\"color:%1;\"><strong>recognized</strong>"
                                               "</span> as a model supported by %2.")
                                                .arg(warningColor, bold(product)))));
        break;
    case GPU_DRIVER_OUTDATED:
        driver.text->setText(html(
            tr("<p>It looks like the driver of your GPU is <span style=\"color:%1;\"><strong>outdated</strong></span>."
               "</p><p>You should update it for a better experience since an outdated driver could lead to "
               "<strong>unexpected behaviors</strong> and <strong>crashes</strong>.<br/>Note however that new "
               "drivers may not be available for your GPU model.</p>")
                .arg(warningColor)));
        break;
    case GPU_INTEGRATED_USED:
        driver.text->setText(html(paragraph(
            tr("%1 currently run on a integrated graphics adapter, but it seems that an integrated graphics card is "
               "also available. Using the <strong>dedicated GPU</strong> is recommended for a better experience. "
               "Try to re-launch the application again and force it's execution on it.")
                .arg(bold(product)))));
        break;
    default:
        d->hideRow(driver.frame);
        break;
    }

    if (tdrIssue == 1) {
        // Lets the label open the guide itself; otherwise a click would only emit linkActivated(),
        // which nothing here is connected to.
        tdr.text->setOpenExternalLinks(true);
        tdr.text->setText(html(
            tr("\n\t\t\t<p>Your current TDR (Timeout Detection Recovery) is too low.</p>\n\t\t\t<p>\n\t\t\t\tThe TDR "
               "is "
               "a Windows mechanism built to detect and recover from situations in which the computer can freeze "
               "and require a reboot.<br/>\n\t\t\t\tTavrel Limnex's heavy use of the GPU can trigger this mechanism "
               "when computing complex operations, leading to a crash.\n\t\t\t</p>\n\t\t\t<p>\n\t\t\t\tWe "
               "<b>strongly</b> recommend to modify the TDR value, otherwise we can't ensure the stability of the "
               "application.<br/>\n\t\t\t\tTo help you with this process, we've put together a simple ")
            + QStringLiteral("<a href=\"%1\">%2</a>")
                  .arg(siteLink(QStringLiteral("docs"), kTdrGuideUrl).toString(), tr("step-by-step guide"))
            + QStringLiteral(".\n\t\t\t</p>\n\t\t\t")));
    } else {
        // Any value but 1 removes the row, and with it the note about a changing TDR value, which
        // would make no sense alone.
        d->hideRow(tdr.frame);
        tdrDontAskAgain->hide();
    }

    if (openGlFailed) {
        // The error item's <strong> is closed: an open one would run into the requirements below it.
        const QString error
            = tr("We were not able to launch <strong>%1</strong> due to the following error:").arg(bold(product))
            + bulletList({ QStringLiteral("<span style=\"color:%1; text-indent:5px;\"><strong>%2</strong></span>")
                               .arg(warningColor, openGlError.isEmpty() ? tr("Unknown error") : openGlError) });
        const QString requirements = tr("Your GPU must meet the following requirements:")
            + bulletList({ tr("<strong>OpenGL 3.3</strong> and <strong>GLSL 3.3</strong> compatible"),
                tr("At least <strong>2GB</strong> of Video RAM"), tr("Up to date driver installed") });
        gpu.text->setText(html(QStringLiteral("%1%2").arg(error, requirements)));
        // With this button gone, "Quit" and closing the window remain, and both end in 0. The
        // choice not to be asked again goes too, as this failure is shown regardless of it.
        keepGoing->hide();
        d->dontAskAgain->hide();
        dontAskAgainLabel->hide();
    } else {
        d->hideRow(gpu.frame);
    }

    if (showMainGpuHint)
        nb->setText(html(tr("If your %1 isn't your main GPU, try to re-launch %2 again and force it's execution on it.")
                             .arg(bold(openGlInfo.glRenderer), bold(product))));
    else
        nb->hide();

    // Only the drive name is tested; the check fills in name and folder together.
    if (!lowDisk.first.isEmpty())
        disk.text->setText(html(
            tr("<p>The free disk space on the drive <b>%1</b> is too low and will create stability issues when "
               "working.</p><p>We recommend to free some space or to change the default cache location in the main "
               "<b>Settings</b> of the application under the section <b>Temporary Files</b>.</p><p>The current "
               "cache location is: <b>%2</b></p>")
                .arg(lowDisk.first, lowDisk.second)));
    else
        d->hideRow(disk.frame);
}

// Defined here because unique_ptr needs the complete Impl_ to delete it, and the header only
// declares that type.
ConfigurationIssuesDialog::~ConfigurationIssuesDialog() = default;

// Starts out false, as the box is created unchecked.
bool ConfigurationIssuesDialog::dontAskAgain() const
{
    return impl_->dontAskAgain->isChecked();
}

} // namespace Qvx
