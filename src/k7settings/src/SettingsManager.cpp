/*
 * Builds the preferences dialog and carries settings between its pages and the application's
 * store. A page added with addSettings gets a list row and a stack entry, then loads from its own
 * group; accept saves the pages and reject loads them again. Pages report validity changes by
 * signal, and the dialog then recomputes the row icons, the banner and the OK button from the
 * state of the pages. List rows and stack indexes must stay in the same order, because the row
 * number selects the page directly.
 */
#include "k7settings/src/SettingsManager.h"

#include "k7settings/src/AbstractSettings.h"
#include "k7widgets/src/MessageBox.h"
#include "log/src/LogManager.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <vector>

namespace Qvx {

namespace {
const LogChannel kChannel = QStringLiteral("Settings");
const QString kApplicationName = QStringLiteral("Tavrel Limnex");
SettingsManager_* g_instance = nullptr;

// Opens `group` of `settings` for the length of a call on one page.
class GroupScope
{
public:
    GroupScope(QSettings& settings, const QString& group)
        : settings_(settings)
    {
        // Groups nest in QSettings: without the matching endGroup, opening "a" and then "b" would
        // address "a/b". The destructor closes the group on every way out of the scope.
        settings_.beginGroup(group);
    }
    ~GroupScope() { settings_.endGroup(); }
    GroupScope(const GroupScope&) = delete;
    GroupScope& operator=(const GroupScope&) = delete;

private:
    // Only a reference, so the scope must be declared after its QSettings and is then destroyed
    // before it.
    QSettings& settings_;
};
} // namespace

struct SettingsManager_::Impl_
{
    // In the order they were added; the pointers are not owned and must stay valid as long as the
    // dialog can use them.
    std::vector<AbstractSettings*> pages;
    QListWidget* listWidget = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QLabel* errorIcon = nullptr;
    QLabel* errorMessage = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    // `titles` is a single page title for a row's tooltip, or several joined titles for the
    // banner.
    QString errorText(const QString& titles) const
    {
        return SettingsManager_::tr("One or several errors have been found in %1 settings").arg(titles);
    }
};

SettingsManager_::SettingsManager_()
    : impl_(std::make_unique<Impl_>())
{
    g_instance = this;
    setObjectName(QStringLiteral("SettingsManager"));
    auto* gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    auto* verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    gridLayout->addLayout(verticalLayout, 0, 0, 1, 1);

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    impl_->listWidget = new QListWidget(this);
    impl_->listWidget->setObjectName(QStringLiteral("listWidget"));
    impl_->listWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    impl_->listWidget->setMinimumSize(80, 0);
    impl_->listWidget->setMaximumSize(80, 16777215);
    impl_->listWidget->setIconSize(QSize(64, 64));
    impl_->listWidget->setViewMode(QListView::IconMode);
    impl_->listWidget->setMovement(QListView::Static);
    impl_->listWidget->setSpacing(12);
    horizontalLayout->addWidget(impl_->listWidget);
    impl_->stackedWidget = new QStackedWidget(this);
    impl_->stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    horizontalLayout->addWidget(impl_->stackedWidget, 1);
    verticalLayout->addLayout(horizontalLayout, 1);

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("horizontal_separator"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    verticalLayout->addWidget(separator);

    auto* bottom = new QHBoxLayout();
    bottom->setObjectName(QStringLiteral("bottomHorizontalLayout"));
    bottom->addStretch();
    impl_->errorIcon = new QLabel(this);
    impl_->errorIcon->setObjectName(QStringLiteral("errorIcon"));
    bottom->addWidget(impl_->errorIcon);
    impl_->errorMessage = new QLabel(this);
    impl_->errorMessage->setObjectName(QStringLiteral("errorMessage"));
    impl_->errorMessage->setAlignment(Qt::AlignVCenter);
    bottom->addWidget(impl_->errorMessage);
    impl_->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    impl_->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    bottom->addWidget(impl_->buttonBox);
    verticalLayout->addLayout(bottom);

    resize(600, 400);
    setWindowTitle(QCoreApplication::translate("SettingsManager", "Settings"));
    setWindowTitle(kApplicationName);

    connect(impl_->buttonBox, &QDialogButtonBox::accepted, this, &SettingsManager_::accept);
    connect(impl_->buttonBox, &QDialogButtonBox::rejected, this, &SettingsManager_::reject);
    // The row number is used as the stack index without any mapping, so rows and pages have to be
    // added in pairs.
    connect(impl_->listWidget, &QListWidget::currentRowChanged, impl_->stackedWidget, &QStackedWidget::setCurrentIndex);
    impl_->stackedWidget->setCurrentIndex(-1);
    QMetaObject::connectSlotsByName(this);
    impl_->listWidget->setCurrentRow(0);
}

SettingsManager_::~SettingsManager_()
{
    // A dialog constructed later has replaced the pointer, and destroying an older one must not
    // clear it.
    if (g_instance == this)
        g_instance = nullptr;
}

SettingsManager_* SettingsManager_::instance()
{
    return g_instance;
}

void SettingsManager_::addSettings(AbstractSettings* settings)
{
    if (!settings)
        return;
    // Giving the list as parent also appends the item to it.
    auto* item = new QListWidgetItem(settings->icon(), settings->title(), impl_->listWidget);
    item->setTextAlignment(Qt::AlignHCenter);
    // Leaves out the editable and drag flags, so that the user can neither rename nor move a row.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // The stack takes ownership of the widget and shows the first one added by itself.
    impl_->stackedWidget->addWidget(settings->widget());
    impl_->pages.push_back(settings);
    // Connected before the load and after the row and page are in place, so a validity change
    // signalled while loading already reaches the banner and finds its row.
    connect(settings, &AbstractSettings::validStateChanged, this, &SettingsManager_::onSettingsValidityChanged);
    QSettings store;
    const GroupScope group(store, settings->name());
    settings->load(store);
}

QSettings* SettingsManager_::settingsFor(const AbstractSettings* settings)
{
    // The group is left open for the caller; with null `settings` the store stays at its root.
    auto* store = new QSettings();
    if (settings)
        store->beginGroup(settings->name());
    return store;
}

void SettingsManager_::accept()
{
    bool restart = false;
    {
        QSettings store;
        for (AbstractSettings* page : impl_->pages) {
            const GroupScope group(store, page->name());
            // False from save means that the change needs a restart, not that saving failed. The
            // loop goes on, so the remaining pages are saved as well.
            if (!page->save(store))
                restart = true;
        }
        // Forces the write now, so that status() reports its outcome.
        store.sync();
        // Otherwise a full disk or a read-only store would lose the user's changes without a word.
        if (store.status() != QSettings::NoError)
            logError(kChannel,
                QStringLiteral("The settings could not be written to %1 (error %2).")
                    .arg(store.fileName())
                    .arg(int(store.status())));
    }
    // The dialog closes even after a write error, which is only logged, and it closes before the
    // restart question appears.
    QDialog::accept();
    if (!restart)
        return;
    const QMessageBox::StandardButton answer
        = showMessageBox(MessageBoxKind::Question, nullptr, QString(), tr("Restart"),
            tr("You need to restart %1 to take into account your changes.\n\nDo you want to restart now?")
                .arg(kApplicationName),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The restart itself is left to whoever is connected to the signal; No is the default answer.
    if (answer == QMessageBox::Yes)
        emit requestApplicationRestart();
}

void SettingsManager_::reject()
{
    {
        // Loading again discards the unsaved edits, so the pages show the stored values when the
        // dialog is next opened. Escape and the window's close button also end up here through
        // QDialog.
        QSettings store;
        for (AbstractSettings* page : impl_->pages) {
            const GroupScope group(store, page->name());
            page->load(store);
        }
    }
    QDialog::reject();
}

void SettingsManager_::onSettingsValidityChanged()
{
    QStringList invalid;
    // Goes through the pages rather than only the sender, since OK and the banner depend on all of
    // them together.
    for (AbstractSettings* page : impl_->pages) {
        // The row is found by its text, so titles must be distinct and remain as they were when
        // the page was added.
        const QList<QListWidgetItem*> items = impl_->listWidget->findItems(page->title(), Qt::MatchExactly);
        if (items.isEmpty())
            continue;
        QListWidgetItem* item = items.first();
        if (page->isValid()) {
            item->setIcon(page->icon());
            item->setToolTip(QString());
        } else {
            invalid << page->title();
            item->setIcon(page->warningIcon());
            item->setToolTip(impl_->errorText(page->title()));
        }
    }
    // One invalid page is enough to block OK, because accept saves without checking validity
    // itself.
    impl_->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(invalid.isEmpty());
    if (invalid.isEmpty()) {
        impl_->errorIcon->setPixmap(QPixmap());
        impl_->errorMessage->setText(QString());
    } else {
        impl_->errorIcon->setPixmap(QIcon(QStringLiteral("style:ImagesGUI/warning.svg")).pixmap(16, 16));
        // With pages A and B invalid, the banner names "A - B", while each row's tooltip names its
        // own page only.
        impl_->errorMessage->setText(impl_->errorText(invalid.join(tr(" - "))));
    }
}

} // namespace Qvx
