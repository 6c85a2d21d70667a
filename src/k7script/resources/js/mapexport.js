// `qvx.mapexport`: maps of the open project written to image files, preset exports and the project's export
// settings, over the native `qvx_.mapExporter`, whose error texts become thrown `ExportError`s.
(function (global) {
    var native = global.qvx_.mapExporter;
    var ExportError = global.__internal__.defineError("ExportError");
    var dialogOptions = ["format", "path", "preset"];

    function throwTruthy(result) {
        if (result)
            throw new ExportError(result);
    }

    function throwString(result) {
        if (typeof result === "string")
            throw new ExportError(result);
        return result;
    }

    function deprecated(name, replacement) {
        if (global.qvx.log) // set up before this module on plug-in engines
            global.qvx.log.warning("Use deprecated function " + name + ", use " + replacement + " instead.");
    }

    // Every stack of the document when none are given.
    function listOf(stackPaths) {
        return stackPaths === undefined || stackPaths === null ? [] : stackPaths;
    }

    function orEmpty(value) {
        return value ? value : "";
    }

    var qvx = global.__setupPackage__("qvx");
    var mapexport = {
        ExportError: ExportError,
        textureSetResolution: function (name) {
            var result = native.textureSetResolution(name);
            if (!Array.isArray(result))
                throw new ExportError(result);
            return result;
        },
        save: function (dataPath, filePath, mapInfo) {
            throwTruthy(native.saveSync(dataPath, filePath, mapInfo));
        },
        saveChannelMap: function (stackPath, channel, filePath, mapInfo) {
            throwTruthy(native.saveSyncChannelMap(stackPath, channel, filePath, mapInfo));
        },
        saveConvertedMap: function (stackPath, convertedMap, filePath, mapInfo) {
            throwTruthy(native.saveSyncVirtualMap(stackPath, convertedMap, filePath, mapInfo));
        },
        saveAdditionalMap: function (textureSetName, meshMap, filePath, mapInfo) {
            deprecated("saveAdditionalMap", "saveMeshMap");
            return mapexport.saveMeshMap(textureSetName, meshMap, filePath, mapInfo);
        },
        exportDocumentMaps: function (preset, path, format, mapInfo, stackPaths, exportShaderParams) {
            return throwString(native.exportDocumentMaps(preset, path, format, mapInfo, listOf(stackPaths),
                Boolean(exportShaderParams)));
        },
        getPathsExportDocumentMaps: function (preset, path, format, stackPaths) {
            return throwString(native.dryRunExportDocumentMaps(preset, path, format, listOf(stackPaths)));
        },
        saveMeshMap: function (textureSetName, meshMap, filePath, mapInfo) {
            throwTruthy(native.saveSyncMeshMap(textureSetName, meshMap, filePath, mapInfo));
        },
        showExportDialog: function (options) {
            var given = options === undefined ? {} : options;
            for (var key in given) {
                if (dialogOptions.indexOf(key) < 0)
                    throw new ExportError("invalid option '" + key + "'");
            }
            return throwString(native.showExportDialog(orEmpty(given.path), orEmpty(given.format),
                orEmpty(given.preset)));
        },
        documentStructure: function () {
            return native.documentStructure();
        },
        layerBlendingModes: function (layerPath) {
            return throwString(native.layerBlendingModes(layerPath));
        },
        channelFormat: function (stackPath, channel) {
            return throwString(native.channelFormat(stackPath, channel));
        },
        exportPath: function () {
            return native.exportPath();
        },
        channelIdentifiers: function (stackPath) {
            return throwString(native.channelIdentifiers(stackPath));
        },
        convertedMapIdentifiers: function () {
            return native.virtualMapIdentifiers();
        },
        additionalMapIdentifiers: function (textureSetName) {
            deprecated("additionalMapIdentifiers", "meshMapIdentifiers");
            return mapexport.meshMapIdentifiers(textureSetName);
        },
        meshMapIdentifiers: function (textureSetName) {
            return throwString(native.meshMapIdentifiers(textureSetName));
        },
        setProjectExportPreset: function (presetName) {
            throwString(native.setProjectExportPreset(presetName));
        },
        getProjectExportPreset: function () {
            return native.getProjectExportPreset();
        },
        setProjectExportOptions: function (options) {
            throwString(native.setProjectExportOptions(options));
        },
        getProjectExportOptions: function () {
            return throwString(native.getProjectExportOptions());
        },
    };
    qvx.mapexport = mapexport;
})(this);
