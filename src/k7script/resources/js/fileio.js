// `qvx.fileIO`: local files and folders for scripts, over the native `qvx_.fileIO`.
(function (global) {
    var native = global.qvx_.fileIO;
    var FileIOError = global.__internal__.defineError("FileIOError");

    function isString(value) {
        return typeof value === "string" || value instanceof String;
    }

    function binaryEncode(data) {
        // A view writes only its own bytes, never the rest of the buffer behind it.
        if (data instanceof Uint8Array)
            return data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength);
        if (data instanceof ArrayBuffer)
            return data;
        throw new FileIOError("Wrong input type: Uint8Array or ArrayBuffer expected");
    }

    function binaryDecode(data) {
        return new Uint8Array(data);
    }

    function textEncode(data) {
        if (!isString(data))
            throw new FileIOError("Wrong input type: string expected");
        return String(data);
    }

    function textDecode(data) {
        return data;
    }

    function File(impl) {
        this.impl = impl;
        var binary = impl.isBinary();
        this.encode = binary ? binaryEncode : textEncode;
        this.decode = binary ? binaryDecode : textDecode;
    }
    File.prototype.read = function (maxSize) {
        return this.decode(this.impl.read(maxSize));
    };
    File.prototype.readLine = function () {
        return this.decode(this.impl.readLine());
    };
    File.prototype.readAll = function () {
        return this.decode(this.impl.readAll());
    };
    File.prototype.write = function (data) {
        var written = this.impl.write(this.encode(data));
        if (written === -1)
            throw new FileIOError("Write failed");
        return written;
    };
    File.prototype.atEnd = function () {
        return this.impl.atEnd();
    };
    File.prototype.size = function () {
        return this.impl.size();
    };
    File.prototype.pos = function () {
        return this.impl.pos();
    };
    File.prototype.seek = function (position) {
        if (!this.impl.seek(position))
            throw new FileIOError("Can't seek to pos " + position);
    };
    File.prototype.close = function () {
        this.impl.close();
    };
    File.prototype.closed = function () {
        return !this.impl.isOpen();
    };
    File.prototype.remove = function () {
        if (!this.impl.remove())
            throw new FileIOError("Can't remove file");
    };

    var fileIO = global.__setupPackage__("qvx.fileIO");
    fileIO.FileIOError = FileIOError;
    fileIO.open = function (filePath, mode) {
        var result = native.open(filePath, mode === undefined ? "" : mode);
        if (isString(result))
            throw new FileIOError(result);
        return new File(result);
    };
    fileIO.exists = function (filePath) {
        var result = native.exists(filePath);
        if (isString(result))
            throw new FileIOError(result);
        return result;
    };
    fileIO.urlToLocalFile = function (url) {
        var result = native.urlToLocalFile(url);
        if (!isString(result) || result.length === 0)
            throw new FileIOError("Invalid or empty URL '" + url + "'");
        return result;
    };
    fileIO.localFileToUrl = function (path) {
        var result = native.localFileToUrl(path);
        if (!isString(result) || result.length === 0)
            throw new FileIOError("Invalid or empty local file '" + path + "'");
        return result;
    };
    fileIO.listDir = function (path) {
        return native.listDir(path);
    };
    fileIO.isFile = function (path) {
        return native.isFile(path);
    };
    fileIO.isDir = function (path) {
        return native.isDir(path);
    };
})(this);
