// The global `base64`: RFC 4648 encoding of byte arrays, decoding also the URL-safe alphabet.
(function (global) {
    var alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    var values = {};
    for (var i = 0; i < alphabet.length; ++i)
        values[alphabet.charAt(i)] = i;
    values["-"] = 62;
    values["_"] = 63;
    // A multiple of 3, so that the pieces join into the text of one pass.
    var pieceLength = 16383;

    function checkedLength(text) {
        text = String(text);
        if (text.length % 4 !== 0)
            throw new Error("Invalid string. Length must be a multiple of 4");
        return text;
    }

    function paddingOf(text) {
        if (text.length === 0)
            return 0;
        if (text.charAt(text.length - 2) === "=")
            return 2;
        return text.charAt(text.length - 1) === "=" ? 1 : 0;
    }

    function valueOf(text, index) {
        var value = values[text.charAt(index)];
        return value === undefined ? 0 : value;
    }

    function byteLength(text) {
        text = checkedLength(text);
        return (text.length * 3) / 4 - paddingOf(text);
    }

    function toByteArray(text) {
        text = checkedLength(text);
        var length = (text.length * 3) / 4 - paddingOf(text);
        var bytes = typeof Uint8Array === "function" ? new Uint8Array(length) : new Array(length);
        var out = 0;
        for (var i = 0; i < text.length; i += 4) {
            var triple = (valueOf(text, i) << 18) | (valueOf(text, i + 1) << 12) | (valueOf(text, i + 2) << 6)
                | valueOf(text, i + 3);
            if (out < length)
                bytes[out++] = (triple >> 16) & 0xff;
            if (out < length)
                bytes[out++] = (triple >> 8) & 0xff;
            if (out < length)
                bytes[out++] = triple & 0xff;
        }
        return bytes;
    }

    function encodePiece(bytes, start, end) {
        var parts = [];
        for (var i = start; i < end; i += 3) {
            var remaining = end - i;
            var triple = (bytes[i] << 16) | ((remaining > 1 ? bytes[i + 1] : 0) << 8) | (remaining > 2 ? bytes[i + 2] : 0);
            parts.push(alphabet.charAt((triple >> 18) & 63) + alphabet.charAt((triple >> 12) & 63)
                + (remaining > 1 ? alphabet.charAt((triple >> 6) & 63) : "=")
                + (remaining > 2 ? alphabet.charAt(triple & 63) : "="));
        }
        return parts.join("");
    }

    function fromByteArray(bytes) {
        var length = bytes.length;
        var pieces = [];
        for (var start = 0; start < length; start += pieceLength)
            pieces.push(encodePiece(bytes, start, Math.min(start + pieceLength, length)));
        return pieces.join("");
    }

    global.__setupValue__("base64", {
        byteLength: byteLength,
        toByteArray: toByteArray,
        fromByteArray: fromByteArray
    });
})(this);
