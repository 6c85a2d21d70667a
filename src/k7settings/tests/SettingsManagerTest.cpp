/*
 * Drives the preferences dialog with fake pages and checks its form, its error banner and what OK
 * and Cancel do to the pages and the settings file. The fake pages append their load and save
 * calls to one shared list, so a test can compare the order of the calls and the settings group in
 * use. Adding a page already loads it, so a test that looks at later calls clears the list first.
 * The pages are locals of the test body and are destroyed before the dialog they were added to.
 */
#include "k7settings/src/SettingsManager.h"

#include "SettingsTestSupport.h"
#include "k7settings/src/AbstractSettings.h"
#include "log/tests/RecordingDelegate.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <memory>

namespace Qvx::test {
namespace {

// Shared by the pages of a test, so the entries keep their order across pages. An entry is the
// call, the page name and the settings group, such as "load General General".
QStringList g_calls;

// A page whose validity and save result the test sets; it records the calls the dialog makes.
class RecordingPage : public AbstractSettings
{
public:
    // restartOnSave is turned round by save(): true makes it return false, and the dialog then
    // asks for a restart.
    RecordingPage(const QString& name, bool restartOnSave = false)
        : name_(name)
        , restart_(restartOnSave)
    {
    }
    void setValid(bool valid)
    {
        // Stored before the signal, because a listener that calls isValid() during the emit has to
        // see the new state.
        valid_ = valid;
        emit validStateChanged();
    }
    QString title() const override { return name_ + " page"; }
    QString name() const override { return name_; }
    QIcon icon() const override { return QIcon(QStringLiteral(":/k7settings/icons/general.svg")); }
    QIcon warningIcon() const override { return QIcon(QStringLiteral(":/k7settings/icons/general_warning.svg")); }
    bool isValid() const override { return valid_; }
    void load(QSettings& settings) override
    {
        g_calls << QStringLiteral("load %1 %2").arg(name_, settings.group());
        value = settings.value(QStringLiteral("value"), 0).toInt();
    }
    bool save(QSettings& settings) override
    {
        g_calls << QStringLiteral("save %1 %2").arg(name_, settings.group());
        settings.setValue(QStringLiteral("value"), value);
        return !restart_;
    }
    QWidget* createWidget() override { return new QLabel(name_); }

    int value = 0;

private:
    QString name_;
    bool restart_;
    bool valid_ = true;
};

class SettingsManagerTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        g_calls.clear();
        dialog_ = std::make_unique<SettingsManager_>();
    }
    void TearDown() override
    {
        dialog_.reset();
        SettingsFixture::TearDown();
    }
    QPushButton* button(QDialogButtonBox::StandardButton which) const
    {
        // Children are looked up by object name and used unchecked, so renaming one in the form
        // makes these helpers work on a null pointer.
        return dialog_->findChild<QDialogButtonBox*>("buttonBox")->button(which);
    }
    QString banner() const { return dialog_->findChild<QLabel*>("errorMessage")->text(); }
    QListWidgetItem* item(int row) const { return dialog_->findChild<QListWidget*>("listWidget")->item(row); }

    std::unique_ptr<SettingsManager_> dialog_;
};

TEST_F(SettingsManagerTest, TheFormIsBuiltAsDescribed)
{
    EXPECT_EQ(dialog_->windowTitle(), "Tavrel Limnex");
    EXPECT_EQ(dialog_->size(), QSize(600, 400));
    auto* list = dialog_->findChild<QListWidget*>("listWidget");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->minimumWidth(), 80);
    EXPECT_EQ(list->maximumWidth(), 80);
    EXPECT_EQ(list->iconSize(), QSize(64, 64));
    EXPECT_EQ(list->viewMode(), QListView::IconMode);
    for (const char* name : { "stackedWidget", "horizontal_separator", "errorIcon", "errorMessage" })
        EXPECT_NE(dialog_->findChild<QWidget*>(name), nullptr) << name;

    RecordingPage general("General");
    RecordingPage shortcuts("Shortcuts");
    // Stored before the page is added, because addSettings() loads the page at once: the 7 is read
    // from the group named after the page and lands in shortcuts.value.
    QSettings().setValue("Shortcuts/value", 7);
    dialog_->addSettings(&general);
    dialog_->addSettings(&shortcuts);
    EXPECT_EQ(g_calls, QStringList({ "load General General", "load Shortcuts Shortcuts" }));
    EXPECT_EQ(shortcuts.value, 7);
    EXPECT_EQ(item(1)->text(), "Shortcuts page");
    // Compared as a whole, since the default flags of a QListWidgetItem also let it be dragged and
    // checked.
    EXPECT_EQ(item(1)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(dialog_->findChild<QStackedWidget*>("stackedWidget")->currentWidget(), general.widget());
    list->setCurrentRow(1);
    EXPECT_EQ(dialog_->findChild<QStackedWidget*>("stackedWidget")->currentWidget(), shortcuts.widget());
    // The caller owns the returned object, which is already inside the page's group, so the key is
    // "value" and not "Shortcuts/value".
    std::unique_ptr<QSettings> settings(SettingsManager_::settingsFor(&shortcuts));
    EXPECT_EQ(settings->group(), "Shortcuts");
    EXPECT_EQ(settings->value("value").toInt(), 7);
}

TEST_F(SettingsManagerTest, InvalidPagesDisableOkAndFillTheBanner)
{
    RecordingPage general("General");
    RecordingPage shortcuts("Shortcuts");
    dialog_->addSettings(&general);
    dialog_->addSettings(&shortcuts);
    const struct
    {
        bool general;
        bool shortcuts;
        QString banner;
    } rows[] = {
        { false, true, "One or several errors have been found in General page settings" },
        { false, false, "One or several errors have been found in General page - Shortcuts page settings" },
        { true, false, "One or several errors have been found in Shortcuts page settings" },
        { true, true, "" },
    };
    // The rows run on one dialog and build on each other: the last row, with both pages valid
    // again, shows that the banner, the icon and the tooltip are taken back. The checks see the
    // state after both setValid() calls, not the one between them.
    for (const auto& row : rows) {
        general.setValid(row.general);
        shortcuts.setValid(row.shortcuts);
        EXPECT_EQ(button(QDialogButtonBox::Ok)->isEnabled(), row.general && row.shortcuts);
        EXPECT_EQ(banner(), row.banner);
        EXPECT_EQ(item(0)->toolTip(),
            row.general ? QString() : QString("One or several errors have been found in General page settings"));
        EXPECT_EQ(dialog_->findChild<QLabel*>("errorIcon")->pixmap(Qt::ReturnByValue).isNull(), row.banner.isEmpty());
    }
}

TEST_F(SettingsManagerTest, OkSavesEveryPageThenAsksOnceForARestart)
{
    for (const auto answer : { QMessageBox::No, QMessageBox::Yes }) {
        g_calls.clear();
        SettingsManager_ dialog;
        RecordingPage general("Paint", true);
        RecordingPage shortcuts("Shortcuts", true);
        RecordingPage third("Third");
        dialog.addSettings(&general);
        dialog.addSettings(&shortcuts);
        dialog.addSettings(&third);
        // Adding the pages has recorded three loads; they are dropped so that the comparison below
        // sees the saves.
        g_calls.clear();
        general.value = 3;
        QSignalSpy restart(&dialog, &SettingsManager_::requestApplicationRestart);
        QString text, title;
        // Armed before accept(), which opens the box and does not return until it is answered. One
        // answer is armed for two pages that want a restart, so a second box would leave accept()
        // waiting.
        answerNextBox(answer, QString(), &text, &title);
        dialog.show();
        dialog.accept();
        EXPECT_EQ(g_calls, QStringList({ "save Paint Paint", "save Shortcuts Shortcuts", "save Third Third" }));
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(title, "Restart");
        EXPECT_EQ(text,
            "You need to restart Tavrel Limnex to take into account your changes.\n\nDo you want to restart now?");
        EXPECT_EQ(restart.count(), answer == QMessageBox::Yes ? 1 : 0);
        EXPECT_EQ(storedText("Paint", "value"), "3") << "stored whatever the answer";
    }
}

TEST_F(SettingsManagerTest, OkWithoutRestartAsksNothingAndCancelReloads)
{
    RecordingPage general("General");
    RecordingPage shortcuts("Shortcuts");
    dialog_->addSettings(&general);
    dialog_->addSettings(&shortcuts);
    dialog_->show();
    QSignalSpy restart(dialog_.get(), &SettingsManager_::requestApplicationRestart);
    button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(restart.count(), 0);

    g_calls.clear();
    // OK has hidden the dialog and stored 0 for the page. The 9 set next lives in the page alone,
    // so the reload made by Cancel brings the 0 back.
    dialog_->show();
    general.value = 9;
    button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(g_calls, QStringList({ "load General General", "load Shortcuts Shortcuts" }));
    EXPECT_EQ(general.value, 0);
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
}

TEST_F(SettingsManagerTest, AStoreThatCannotBeWrittenIsReported)
{
    RecordingPage general("General");
    dialog_->addSettings(&general);
    // The settings file's place is taken by a folder: nothing can be written there.
    const QString path = settingsFilePath();
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    auto recorder = QSharedPointer<RecordingDelegate>::create();
    LogManager_::instance()->addDelegate(recorder);
    recorder->taken();
    general.value = 4;
    dialog_->accept();
    // The delegate and the folder are removed before the first check on the log, because a failing
    // ASSERT leaves the test at once and would pass both on to later tests.
    LogManager_::instance()->removeDelegate(recorder);
    QDir(path).removeRecursively();
    const std::vector<Recorded> logged = recorder->taken();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].severity, LogSeverity::Error);
    EXPECT_EQ(logged[0].channel, "Settings");
    EXPECT_TRUE(logged[0].message.startsWith("The settings could not be written to"))
        << logged[0].message.toStdString();
}

} // namespace
} // namespace Qvx::test
