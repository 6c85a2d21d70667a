#!/usr/bin/env python3
"""A scripted web service on 127.0.0.1 for the tests of the online clients.

    online_mock.py [--tls CERT KEY]

Binds 127.0.0.1 on a free port and prints the port alone on the first line of its standard output. Every
request it then receives is printed as one JSON line:
    {"request": {"method", "path", "query", "version", "headers": [[name, value], ...],
                 "body_base64", "parts": [{"name", "filename", "content_type", "data_base64"}, ...]}}
("parts" only for multipart bodies, read back with the standard email parser).

Replies are scripted per path through standard input, one JSON line each:
    {"path": "/x", "status": 200, "headers": {"Name": "value"}, "body": "text", "delay": 0.5,
     "redirect": "/y", "never": true}
("redirect" answers 302 with that Location unless "status" says otherwise; "never" keeps the connection open
without answering until the mock ends). Each line is acknowledged on standard output with {"ack": N}, N
counting from 1, once the script applies. A path without a script answers 404 with a small HTML page.
The mock ends when its standard input closes.
"""

import base64
import email.parser
import email.policy
import http.server
import json
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

scripts = {}
scripts_lock = threading.Lock()
output_lock = threading.Lock()
stopping = threading.Event()

NOT_FOUND = b"<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>"


def emit(value):
    with output_lock:
        sys.stdout.write(json.dumps(value, sort_keys=True) + "\n")
        sys.stdout.flush()


def multipart_parts(content_type, body):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
    parts = []
    if not message.is_multipart():
        return parts
    for part in message.iter_parts():
        parts.append({
            "name": part.get_param("name", header="content-disposition"),
            "filename": part.get_filename(),
            "content_type": part.get_content_type(),
            "data_base64": base64.b64encode(part.get_payload(decode=True) or b"").decode("ascii"),
        })
    return parts


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def handle_one(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        url = urllib.parse.urlsplit(self.path)
        logged = {
            "method": self.command,
            "path": url.path,
            "query": url.query,
            "version": self.request_version,
            "headers": [[name, value] for name, value in self.headers.items()],
            "body_base64": base64.b64encode(body).decode("ascii"),
        }
        content_type = self.headers.get("Content-Type") or ""
        if content_type.startswith("multipart/"):
            logged["parts"] = multipart_parts(content_type, body)
        emit({"request": logged})

        with scripts_lock:
            script = dict(scripts.get(url.path, {}))
        if script.get("never"):
            stopping.wait()
            self.close_connection = True
            return
        if script.get("delay"):
            time.sleep(float(script["delay"]))
        headers = dict(script.get("headers", {}))
        if script:
            status = int(script.get("status", 302 if "redirect" in script else 200))
            payload = script.get("body", "").encode("utf-8")
        else:
            status = 404
            payload = NOT_FOUND
            headers.setdefault("Content-Type", "text/html")
        if "redirect" in script:
            headers["Location"] = script["redirect"]
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(payload)

    do_GET = do_POST = do_PUT = do_HEAD = do_DELETE = handle_one


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A client that refuses the certificate or goes away mid-request is part of what the tests do.
        pass


def read_scripts():
    count = 0
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        entry = json.loads(line)
        path = entry.pop("path")
        with scripts_lock:
            scripts[path] = entry
        count += 1
        emit({"ack": count})
    stopping.set()


def main():
    args = sys.argv[1:]
    server = Server(("127.0.0.1", 0), Handler)
    if args[:1] == ["--tls"]:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args[1], args[2])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    with output_lock:
        sys.stdout.write("%d\n" % server.server_address[1])
        sys.stdout.flush()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    read_scripts()
    # The serving threads are daemons: they end with the process, at once.


if __name__ == "__main__":
    main()
