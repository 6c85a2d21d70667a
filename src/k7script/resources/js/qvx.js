// The global `qvx`: the versions, where the plug-in lives and the documents folder.
(function (global) {
    var context = global.qvx_;
    var qvx = global.__setupPackage__("qvx");
    qvx.version = {
        api: [context.scripting_major_version, context.scripting_minor_version, context.scripting_patch_version].join("."),
        limnex: [context.limnex_major_version, context.limnex_minor_version, context.limnex_patch_version].join(".")
    };
    var root = String(context.plugin_root_url);
    if (root.indexOf("file://") === 0)
        qvx.plugin_root_directory = context.fileIO.urlToLocalFile(root);
    qvx.documents_directory = String(context.documents_path).replace(/\/*$/, "/");
})(this);
