// `qvx.project`: the open project for scripts (open, create, save, close, its settings), over the state machine
// of `qvx_.coreApp` and the native `qvx_.coreAppExt`. Every save runs locked and leaves the project unlocked.
(function (global) {
    var coreApp = global.qvx_.coreApp;
    var native = global.qvx_.coreAppExt;
    var projectSettings = global.qvx_.projectSettings;
    var ProjectError = global.__internal__.defineError("ProjectError");

    var PROJECT_CLOSED = 0;
    var PROJECT_LOADED = 1;
    var LOCK_PROJECT = 0;
    var UNLOCK_PROJECT = 1;
    var CLOSE_PROJECT = 2;

    function isLoaded() {
        return Number(coreApp.state()) === PROJECT_LOADED;
    }

    function isOpen() {
        return Number(coreApp.state()) !== PROJECT_CLOSED;
    }

    function modeOf(mode) {
        return mode === undefined ? native.INCREMENTAL : mode;
    }

    // Runs `save` with the project locked; unlocked again whatever happens.
    function locked(save) {
        coreApp.doAction(LOCK_PROJECT);
        try {
            return save();
        } finally {
            coreApp.doAction(UNLOCK_PROJECT);
        }
    }

    function requireOpen() {
        if (!isOpen())
            throw new ProjectError("A project must be opened");
    }

    function settingsCall(name) {
        return function () {
            requireOpen();
            return projectSettings[name].apply(projectSettings, arguments);
        };
    }

    var qvx = global.__setupPackage__("qvx");
    qvx.project = {
        ProjectError: ProjectError,
        SaveMode: { Incremental: native.INCREMENTAL, Full: native.FULL },
        close: function () {
            if (!isLoaded())
                throw new ProjectError("can't close, no project loaded");
            coreApp.doAction(LOCK_PROJECT);
            coreApp.doAction(CLOSE_PROJECT);
        },
        saveAndClose: function (mode) {
            if (!isLoaded())
                throw new ProjectError("can't save and close, no project loaded");
            coreApp.doAction(LOCK_PROJECT);
            // A failed save keeps the project open: closing would lose the work.
            if (!native.save(modeOf(mode))) {
                coreApp.doAction(UNLOCK_PROJECT);
                throw new ProjectError("Save failed");
            }
            coreApp.doAction(CLOSE_PROJECT);
        },
        open: function (file) {
            if (isOpen())
                return;
            if (!native.loadProject(file))
                throw new ProjectError("failed to open " + file);
        },
        isOpen: isOpen,
        create: function (meshFile, meshMaps, templateFile, settings) {
            if (isOpen())
                throw new ProjectError("Can't create a new project because one is already opened");
            var maps = Array.isArray(meshMaps) ? meshMaps : [];
            var result = native.createProject(meshFile, maps, templateFile === undefined ? "" : templateFile, settings);
            if (typeof result === "string" && result.length > 0)
                throw new ProjectError(result);
        },
        url: function () {
            var url = native.projectArchiveUrl();
            if (typeof url !== "string" || !/.*\.tlp/.test(url))
                throw new ProjectError("failed to retrieve project url");
            return url;
        },
        name: function () {
            var name = native.projectArchiveName();
            if (typeof name !== "string")
                throw new ProjectError("no project opened");
            return name;
        },
        needSaving: function () {
            var needed = native.needSaving();
            if (typeof needed !== "boolean")
                throw new ProjectError("no project opened");
            return needed;
        },
        save: function (file, mode) {
            if (!isLoaded())
                throw new ProjectError("can't save, no project loaded");
            var url = file === undefined || file === null ? "" : String(file);
            var saved = locked(function () {
                return native.save(url, modeOf(mode));
            });
            if (!saved)
                throw new ProjectError(url.length > 0 ? "Failed to save " + url : "Save failed");
        },
        saveAsCopy: function (file, mode) {
            if (!isLoaded())
                throw new ProjectError("Can't save, no project loaded");
            var saved = locked(function () {
                return native.saveCopy(file, modeOf(mode));
            });
            if (!saved)
                throw new ProjectError("Failed to save copy " + file);
        },
        saveAsTemplate: function (file, textureSetName) {
            if (!isLoaded())
                throw new ProjectError("Can't save, no project loaded");
            var result = locked(function () {
                return native.saveTemplate(file, textureSetName === undefined ? "" : textureSetName);
            });
            var message = "";
            if (typeof result === "string")
                message = result + "\n";
            if (typeof result === "string" || !result)
                throw new ProjectError(message + "Failed to save template " + file);
        },
        lastImportedMeshUrl: function () {
            if (!isOpen())
                throw new ProjectError("Can't retrieve mesh url. No project loaded");
            var url = native.originalMeshUrl();
            if (!url)
                throw new ProjectError("Can't retrieve mesh url");
            return url;
        },
        exportMesh: function (meshUrl) {
            requireOpen();
            var error = native.exportMesh(meshUrl);
            if (error)
                throw new ProjectError(error);
        },
        settings: {
            setValue: settingsCall("setValue"),
            value: settingsCall("value"),
            keys: settingsCall("keys"),
            clear: settingsCall("clear"),
            remove: settingsCall("remove"),
            contains: settingsCall("contains"),
        },
    };
})(this);
