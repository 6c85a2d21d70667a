/*
 * Loads QML plug-ins, each into a script engine of its own, and shows them as sub-menus of one
 * menu. Construction sets up the services registry, copies newer shipped plug-ins into the user
 * folder and then scans that folder, where a sub-folder with a main.qml becomes a PluginEntry. The
 * entry asks QSettings whether to load, and later loads, reloads and unloads go through
 * PluginEntry::setEnabled. An entry writes its loaded state back when it is destroyed, so a rescan
 * has to destroy the old entries before it builds their successors.
 */
#include "k7script/src/Plugins.h"

#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7script/src/ApplicationService.h"
#include "k7script/src/PluginItem.h"
#include "k7script/src/ProjectService.h"
#include "k7script/src/ScriptConstants.h"
#include "k7script/src/ScriptEngine.h"
#include "k7script/src/ScriptServices.h"
#include "k7script/src/ShadersCustomGUI.h"
#include "k7script/src/VersionNumber.h"
#include "k7widgets/src/MessageBox.h"
#include "k7widgets/src/Style.h"
#include "log/src/LogManager.h"
#include "utils/src/FilePaths.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <map>
#include <stdexcept>

namespace Qvx {

namespace {

const QString kSettingsGroup = QStringLiteral("plugins");

// The entry class and the helpers here are not QObjects with a tr() of their own, so the
// translation context is spelled out and has to match the one in the translation files.
QString tr(const char* text)
{
    return QCoreApplication::translate("Qvx::Plugins", text);
}

// A missing key and a value of another JSON type both give an empty string: "version": 2 reads as
// empty, "version": "2" as "2".
QString metadataString(const QJsonObject& metadata, const char* key)
{
    const QJsonValue value = metadata.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// A URL with nothing stored counts as enabled, so a newly found plug-in loads on its first scan.
// The key must be built exactly as in storeEnabled, or the stored choice is not found.
bool storedEnabled(const QUrl& url)
{
    QSettings settings;
    settings.beginGroup(kSettingsGroup);
    return settings.value(url.toString(), true).toBool();
}

void storeEnabled(const QUrl& url, bool enabled)
{
    QSettings settings;
    settings.beginGroup(kSettingsGroup);
    settings.setValue(url.toString(), enabled);
}

// The sub-folders of `folder`, hidden ones and "." and ".." left out, sorted by name.
QFileInfoList subFolders(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Ties the lifetime of a root item to that of its engine; a PluginEntry that holds one counts as
// loaded, and dropping it is the whole unload.
struct LoadedPlugin
{
    std::unique_ptr<ScriptEngine> engine;
    std::unique_ptr<PluginItem> rootItem;

    ~LoadedPlugin()
    {
        // The item's scripts run on the engine's heap.
        rootItem.reset();
        engine.reset();
    }
};

// One plug-in: its URL and name, its sub-menu and, while loaded, its engine and root item.
class PluginEntry
{
public:
    // Throws when the plug-in asks for a newer scripting API; insertPlugin catches and logs that.
    // Since the destructor does not run for an object whose constructor threw, a rejected plug-in
    // leaves its stored state unchanged.
    PluginEntry(const QUrl& url, const QString& name)
        : url_(url)
        , name_(name)
    {
        readMetadata();
        // Without this key the version test is skipped altogether. With it, a plug-in asking for
        // 1.5 is refused by an API at 1.4 and accepted by one at 1.5.
        if (metadata_.contains(QStringLiteral("min_api_version"))) {
            const VersionNumber required(metadataString(metadata_, "min_api_version"));
            if (scriptingApiVersion() < required)
                throw std::runtime_error(
                    tr("%1 plugin requires %2 API version or higher while current version is %3. Please upgrade "
                       "your Tavrel Limnex version to use this plugin.")
                        .arg(name_, required.text, scriptingApiVersion().text)
                        .toStdString());
        }
        if (!name_.isEmpty()) {
            menu_ = std::make_unique<QMenu>(name_);
            menu_->menuAction()->setCheckable(true);
            toggleAction_ = std::make_unique<QAction>(tr("enable"));
            reloadAction_ = std::make_unique<QAction>(tr("reload"));
            configureAction_ = std::make_unique<QAction>(tr("configure"));
            aboutAction_ = std::make_unique<QAction>(tr("about"));
            for (QAction* action :
                { toggleAction_.get(), reloadAction_.get(), configureAction_.get(), aboutAction_.get() })
                menu_->addAction(action);
            // These connections have no context object. They capture this and end with the
            // actions, which the entry owns and deletes in its destructor.
            QObject::connect(toggleAction_.get(), &QAction::triggered, [this] { toggle(); });
            QObject::connect(reloadAction_.get(), &QAction::triggered, [this] { setEnabled(true); });
            QObject::connect(configureAction_.get(), &QAction::triggered, [this] {
                if (loaded_)
                    emit loaded_->rootItem->configure();
            });
            QObject::connect(aboutAction_.get(), &QAction::triggered, [this] { showAbout(); });
        }
        // Comes after the menu is built because setEnabled also updates the actions' texts and
        // enabled states.
        setEnabled(storedEnabled(url_));
    }

    ~PluginEntry()
    {
        // Must precede the unload: setEnabled(false) empties loaded_, and a plug-in that was
        // running would then be stored as disabled.
        storeEnabled(url_, loaded_ != nullptr);
        if (loaded_)
            setEnabled(false);
        // Neither addAction nor insertMenu takes ownership, so the entry deletes these itself.
        // Deleting the sub-menu also deletes its menu action, which takes it out of the parent
        // menu.
        aboutAction_.reset();
        configureAction_.reset();
        reloadAction_.reset();
        toggleAction_.reset();
        menu_.reset();
    }

    // The action lambdas hold this, so an entry has to stay at the address where it was built; the
    // maps therefore hold shared pointers to entries.
    PluginEntry(const PluginEntry&) = delete;
    PluginEntry& operator=(const PluginEntry&) = delete;

    const QUrl& url() const { return url_; }
    const QString& name() const { return name_; }
    QMenu* menu() const { return menu_.get(); }
    PluginItem* rootItem() const { return loaded_ ? loaded_->rootItem.get() : nullptr; }

    void toggle() { setEnabled(!loaded_); }

    // Drops what is loaded, then loads afresh when asked to, so enabling a loaded plug-in is a
    // reload. The stored state is not written here but in the destructor, which records whether
    // something was loaded at that time.
    void setEnabled(bool enable)
    {
        // Disabling a plug-in that is not loaded gives a null verb and skips this message; the
        // line at the end of the method is logged in either case.
        const char* verb = enable ? (loaded_ ? "Reloading" : "Loading") : (loaded_ ? "Unloading" : nullptr);
        if (verb)
            logDebugInfo(kPluginsLog).noquote() << QStringLiteral("%1 plugin %2").arg(QLatin1String(verb), name_);
        // The old item and engine go before the new engine is created, so two copies of this
        // entry's plug-in never run side by side during a reload.
        loaded_.reset();
        if (enable) {
            // Read again on each load, so that a reload picks up an edited plugin.json for the
            // about box.
            readMetadata();
            auto engine = std::make_unique<ScriptEngine>();
            // The modules have to be in place before createObject, since the plug-in's QML may
            // import them while it is being created.
            engine->setupModules(url_, name_);
            std::unique_ptr<QObject> object(engine->createObject(url_));
            // The root must be a PluginItem. A null object, or a root of another type, takes the
            // else branch and leaves loaded_ empty.
            if (auto* item = qobject_cast<PluginItem*>(object.get())) {
                // Ownership passes from the generic pointer to rootItem; without the release the
                // item would be deleted twice.
                object.release();
                loaded_ = std::make_unique<LoadedPlugin>();
                loaded_->engine = std::move(engine);
                loaded_->rootItem.reset(item);
            } else {
                object.reset(); // before its engine
            }
        }
        if (menu_) {
            menu_->menuAction()->setChecked(enable);
            toggleAction_->setText(enable ? tr("disable") : tr("enable"));
            reloadAction_->setEnabled(enable);
            // Configure needs more than the enabled state: a loaded root item whose configure
            // signal has a receiver, since triggering it would otherwise do nothing.
            configureAction_->setEnabled(enable && loaded_ && loaded_->rootItem->hasConfigureReceiver());
            aboutAction_->setEnabled(!metadata_.isEmpty());
        }
        logDebugInfo(kPluginsLog).noquote()
            << QStringLiteral("%1 plugin %2 located at %3")
                   .arg(enable ? QStringLiteral("Enable") : QStringLiteral("Disable"), name_, url_.toString());
    }

private:
    void readMetadata()
    {
        // Resolving replaces the last path segment, so ".../Foo/main.qml" gives
        // ".../Foo/plugin.json". A URL that is not a local file passes an empty path on, for which
        // readPluginJson returns an empty object.
        const QUrl file = url_.resolved(QUrl(QStringLiteral("plugin.json")));
        metadata_ = readPluginJson(file.isLocalFile() ? file.toLocalFile() : QString());
    }

    void showAbout()
    {
        // Without a GUI application object the box is shown with no parent.
        K7GuiApplication_* gui = K7GuiApplication_::instance();
        showMessageBox(MessageBoxKind::Application, gui ? gui->mainWidget() : nullptr, QStringLiteral("about_plugin"),
            name_, pluginAboutText(name_, metadata_), QMessageBox::Ok, QMessageBox::NoButton);
    }

    QUrl url_;
    // Null while the plug-in is not loaded; toggle(), rootItem() and the stored state go by this
    // pointer.
    std::unique_ptr<LoadedPlugin> loaded_;
    QString name_;
    // Stays null, as do the four actions, for an entry with an empty name, so code that touches
    // them tests this first.
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QAction> toggleAction_;
    std::unique_ptr<QAction> reloadAction_;
    std::unique_ptr<QAction> configureAction_;
    std::unique_ptr<QAction> aboutAction_;
    QJsonObject metadata_;
};

using PluginSet = std::map<QString, std::shared_ptr<PluginEntry>>;

// Installs each shipped plug-in whose version is above the installed copy's, keeping the user's settings.
void installApplicationPlugins(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return;
    const QDir user(Plugins::userPluginsFolder());
    for (const QFileInfo& source : subFolders(folder)) {
        // A shipped folder without a plugin.json has no version to compare and is passed over.
        const QString sourceJson = QDir(source.absoluteFilePath()).filePath(QStringLiteral("plugin.json"));
        if (!QFileInfo::exists(sourceJson))
            continue;
        const QString target = user.filePath(source.fileName());
        const VersionNumber shipped = readPluginVersion(sourceJson);
        const VersionNumber installed = readPluginVersion(QDir(target).filePath(QStringLiteral("plugin.json")));
        // Equal or newer installed copies stay untouched: with 1.2 installed, a shipped 1.2 is
        // skipped and a shipped 1.3 replaces it.
        if (!(installed < shipped))
            continue;
        logInfo(kPluginsLog, QStringLiteral("Installing plugin %1 %2").arg(source.fileName(), shipped.text));
        const QString settingsPath = QDir(target).filePath(QStringLiteral("settings.ini"));
        // The user's settings wait in memory while the folder is replaced. They stay empty when
        // there was no settings.ini or it could not be read, and then a settings.ini among the
        // shipped files is kept.
        QByteArray settings;
        if (QFileInfo(target).exists()) {
            QFile file(settingsPath);
            if (file.open(QIODevice::ReadOnly | QIODevice::Text))
                settings = file.readAll();
            // The old folder is removed whole, so that files dropped from the newer version do not
            // linger beside its own.
            removeAll(target);
        }
        QDir().mkpath(target);
        (void)copyRecursively(source.absoluteFilePath(), target);
        // Runs after the copy so that the user's settings win over a shipped settings.ini.
        if (!settings.isEmpty()) {
            QFile file(settingsPath);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
                file.write(settings);
        }
    }
}

} // namespace

struct Plugins::Impl_
{
    // Keyed by lower-case name: names that differ just in case collide, and the key order is the
    // order of the sub-menus.
    PluginSet plugins;
    // A guarded pointer, because the menu may be handed to the main window; it turns null if the
    // menu is deleted elsewhere.
    QPointer<QMenu> menu;
    ShadersCustomGUI shadersCustomGui;
    // Named plug-ins go above it and the fixed commands below it.
    QPointer<QAction> separator;

    // The entry, or null when it could not be made or its name is taken.
    std::shared_ptr<PluginEntry> insertPlugin(const QUrl& url, const QString& name)
    {
        std::shared_ptr<PluginEntry> entry;
        try {
            // Construction already loads the plug-in when its stored state says so.
            entry = std::make_shared<PluginEntry>(url, name);
        } catch (const std::exception& e) {
            logError(kPluginsLog, QString::fromStdString(e.what()));
            return nullptr;
        }
        const QString key = name.toLower();
        if (entry->menu() && menu) {
            // Finds the first sub-menu whose key is not below the new one. With "alpha" and
            // "delta" present, "Brush" goes before "delta", while "Zoom" finds none and lands just
            // above the separator.
            QAction* before = separator;
            for (const auto& [otherKey, other] : plugins)
                if (other->menu() && !(otherKey < key)) {
                    before = other->menu()->menuAction();
                    break;
                }
            menu->insertMenu(before, entry->menu());
        }
        if (plugins.count(key))
            return nullptr; // the new entry goes here, storing its state and taking its sub-menu along
        plugins.emplace(key, entry);
        return entry;
    }

    void scanUserFolder()
    {
        const QString folder = Plugins::userPluginsFolder();
        const QString absolute = QDir(folder).absolutePath();
        // Plug-ins added from outside the user folder are carried over with their engines running;
        // the scan below would not find them again.
        PluginSet kept;
        for (const auto& [key, entry] : plugins)
            if (!entry->url().toLocalFile().startsWith(absolute) || !entry->url().isLocalFile())
                kept.emplace(key, entry);
        PluginSet old;
        // The map already holds the survivors when the others are destroyed. Clearing old merely
        // drops a second reference to the survivors, and it has to happen before the inserts,
        // because the new entries read the state that the old ones store.
        old.swap(plugins);
        plugins.swap(kept);
        old.clear(); // the user folder's entries store their state and unload here
        for (const QFileInfo& sub : subFolders(folder)) {
            const QString main = QDir(sub.absoluteFilePath()).filePath(QStringLiteral("main.qml"));
            if (QFileInfo::exists(main))
                insertPlugin(QUrl::fromLocalFile(main), sub.fileName());
        }
    }

    // Returns a shared pointer so that the entry stays alive for the caller's whole call, even if
    // the map drops it meanwhile.
    std::shared_ptr<PluginEntry> find(const QString& name) const
    {
        const auto found = plugins.find(name.toLower());
        return found == plugins.end() ? nullptr : found->second;
    }
};

Plugins::Plugins(const QString& applicationPluginsFolder)
    : impl_(std::make_unique<Impl_>())
{
    impl_->menu = new QMenu(tr("Plugins"));
    impl_->menu->setObjectName(QStringLiteral("plugins"));
    // Before any plug-in engine exists.
    qputenv("QML_DISABLE_DISK_CACHE", "true");
    qputenv("QML_BAD_GUI_RENDER_LOOP", "1");
    // The registry must exist before the services are registered, and both come before the scan,
    // whose plug-ins may use them as they load.
    ScriptServices::create();
    ScriptServices::registerService(std::make_unique<ApplicationService>());
    ScriptServices::registerService(std::make_unique<ProjectService>());
    // Comes before the scan so that newly installed or updated plug-ins are loaded in this same
    // session.
    installApplicationPlugins(applicationPluginsFolder.isEmpty()
            ? resourcesFilePath(QStringLiteral("application_plugins"))
            : applicationPluginsFolder);
    if (K7GuiApplication_* gui = K7GuiApplication_::instance())
        gui->insertMenuBeforeHelp(impl_->menu);
    // Added before the scan because insertPlugin places sub-menus in front of it.
    impl_->separator = impl_->menu->addSeparator();
    impl_->scanUserFolder();
    impl_->menu->setToolTipsVisible(true);

    QAction* get = impl_->menu->addAction(tr("Get Plugins"));
    connect(get, &QAction::triggered, this, [] {
        QDesktopServices::openUrl(
            QUrl(QStringLiteral("https://%1/plugins").arg(QCoreApplication::organizationDomain()), QUrl::TolerantMode));
    });
    QAction* folder = impl_->menu->addAction(tr("Plugins Folder"));
    connect(folder, &QAction::triggered, this, [] { showInFileBrowser(userPluginsFolder()); });
    QAction* reload = impl_->menu->addAction(tr("Reload Plugins Folder"));
    reload->setToolTip(tr("All plugins will be reloaded.\nDetect added/removed plugins in the plugins folder."));
    connect(reload, &QAction::triggered, this, [this] { reloadPluginsFolder(); });
}

Plugins::~Plugins()
{
    // The plug-ins unload while the services they call still exist; the registry goes last.
    impl_->plugins.clear();
    ScriptServices::destroy();
    // If the menu has already been deleted elsewhere, the guarded pointer is null and this does
    // nothing.
    delete impl_->menu.data();
}

void Plugins::addPlugin(const QUrl& url, const QString& name)
{
    // A null result means that construction failed or the name is taken; the entry already held
    // under that name is then not switched on from here.
    if (std::shared_ptr<PluginEntry> entry = impl_->insertPlugin(url, name))
        entry->setEnabled(true);
}

void Plugins::reloadPluginsFolder()
{
    impl_->scanUserFolder();
}

QMenu* Plugins::menu() const
{
    return impl_->menu;
}

PluginItem* Plugins::rootItem(const QString& name) const
{
    const std::shared_ptr<PluginEntry> entry = impl_->find(name);
    return entry ? entry->rootItem() : nullptr;
}

bool Plugins::setEnabled(const QString& name, bool enable)
{
    const std::shared_ptr<PluginEntry> entry = impl_->find(name);
    if (!entry)
        return false;
    entry->setEnabled(enable);
    return true;
}

QString Plugins::userPluginsFolder()
{
    static const QString folder = [] {
        const QString path = QDir(documentsLocation(0x1)).absoluteFilePath(QStringLiteral("plugins"));
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

QJsonObject readPluginJson(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty object without a log entry, which is the normal
    // case for a plug-in that has no plugin.json.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        logError(kPluginsLog, QStringLiteral("can't parse '%1' (%2)").arg(path, error.errorString()));
    // After a parse error the document is null, and a document can also hold an array; object() is
    // empty in both cases.
    return document.object();
}

VersionNumber readPluginVersion(const QString& path)
{
    return VersionNumber(metadataString(readPluginJson(path), "version"));
}

QString pluginAboutText(const QString& name, const QJsonObject& metadata)
{
    // The arg() calls replace numbered markers and leave "%color" alone, so the colour can be
    // filled in once for the whole text at the end.
    QString text = QStringLiteral(
        "\n\t\t\t<p>\n\t\t\t\t<b><font color='%color'>%1</font></b> Tavrel Limnex plugin.\n\t\t\t</p>\n\t\t")
                       .arg(name);
    static const std::pair<const char*, const char*> fragments[] = {
        { "version", "\n\t\t\t<p>\n\t\t\t\tVersion <b><font color='%color'>%1</font></b>\n\t\t\t</p>\n\t\t" },
        { "min_api_version",
            "\n\t\t\t<p>\n\t\t\t\tMinimal scripting API version <b><font "
            "color='%color'>%1</font></b>\n\t\t\t</p>\n\t\t" },
        { "description", "\n\t\t\t<p align=\"justify\">\n\t\t\t\t%1\n\t\t\t</p>\n\t\t" },
        { "url",
            "\n\t\t\t<p>\n\t\t\t\t<b>Project homepage:</b>\n\t\t\t\t<br>\n\t\t\t\t<a "
            "href=\"%1\">%1</a>\n\t\t\t</p>\n\t\t" },
        { "license", "\n\t\t\t<p>\n\t\t\t\t<b>License:</b> %1\n\t\t\t</p>\n\t\t" },
    };
    // Keys that are missing, empty or not strings add no paragraph. The array fixes the order of
    // the paragraphs, whatever the order in the JSON.
    for (const auto& [key, fragment] : fragments) {
        const QString value = metadataString(metadata, key);
        if (!value.isEmpty())
            text += QString::fromLatin1(fragment).arg(value);
    }
    return text.replace(QStringLiteral("%color"), Style::roleColor(1).name());
}

} // namespace Qvx
