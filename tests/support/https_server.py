#!/usr/bin/env python3
"""A small HTTPS server for the network tests.

Serves the files of a folder and a few misbehaving routes, and writes one line
per request ("<path> <user agent>") to a log file. Prints its port on the
first line of standard output once it listens.

  https_server.py --cert C --key K --root DIR --log FILE [--tls11-hello]

--tls11-hello is no HTTPS server: it answers every client's greeting with a
TLS 1.1 one, whatever versions the client offered (a real server refuses such
a client itself), so that going on or not is the client's own decision.

Routes (anything else is a file under the root, with a Content-Length):
  /status/<code>        that status with a short body
  /redirect/<n>         302 to /redirect/<n-1>; /redirect/0 answers "arrived"
  /redirect-http        302 to the same server over http://
  /moved/<path>         302 to /<path>
  /ua                   the request's User-Agent as the body
  /stall...             headers never come (any path that begins so)
  /stall-body/<path>    headers and half the file, then nothing
  /truncate/<path>      headers and half the file, then the connection closes
  /nolength/<path>      the file without a Content-Length, ended by closing
  /slow/<path>          the file in ten pieces a tenth of a second apart
"""
import argparse
import http.server
import os
import socket
import socketserver
import ssl
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        with self.server.log_lock, open(self.server.log_path, "a") as log:
            log.write(f"{self.path} {self.headers.get('User-Agent', '')}\n")
        path = self.path.split("?", 1)[0]
        if path.startswith("/status/"):
            return self.answer(int(path[len("/status/"):]), b"status page\n")
        if path.startswith("/redirect/"):
            n = int(path[len("/redirect/"):])
            if n == 0:
                return self.answer(200, b"arrived")
            return self.redirect(f"/redirect/{n - 1}")
        if path == "/redirect-http":
            return self.redirect(f"http://localhost:{self.server.server_address[1]}/ua")
        if path.startswith("/moved/"):
            return self.redirect(path[len("/moved"):])
        if path == "/ua":
            return self.answer(200, self.headers.get("User-Agent", "").encode())
        if path == "/stall" or path.startswith("/stall/"):
            return self.stall()
        for prefix in ("/stall-body/", "/truncate/", "/nolength/", "/slow/"):
            if path.startswith(prefix):
                return self.file(path[len(prefix) - 1:], prefix.strip("/"))
        return self.file(path, "plain")

    def answer(self, code, body, headers=()):
        self.send_response(code)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location):
        self.answer(302, b"moved\n", [("Location", location)])

    def stall(self):
        # Keep the connection open and silent until the server is stopped.
        while True:
            time.sleep(3600)

    def file(self, path, mode):
        full = os.path.join(self.server.root, path.lstrip("/"))
        if not os.path.isfile(full):
            return self.answer(404, b"not found\n")
        size = os.path.getsize(full)
        self.send_response(200)
        if mode == "nolength":
            self.send_header("Connection", "close")
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        # Streamed, so that large files cost no memory.
        left = size // 2 if mode in ("stall-body", "truncate") else size
        piece = max(1, size // 10) if mode == "slow" else 1 << 16
        with open(full, "rb") as f:
            while left > 0:
                if mode == "slow":
                    self.wfile.flush()
                    time.sleep(0.1)
                chunk = f.read(min(piece, left))
                if not chunk:
                    break
                self.wfile.write(chunk)
                left -= len(chunk)
        self.wfile.flush()
        if mode == "stall-body":
            self.stall()
        if mode in ("truncate", "nolength"):
            self.close_connection = True


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, context, root, log_path):
        super().__init__(("127.0.0.1", 0), Handler)
        self.context = context
        self.root = root
        self.log_path = log_path
        self.log_lock = threading.Lock()

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, so a silent client
        # never holds up the others.
        try:
            tls = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        try:
            self.RequestHandlerClass(tls, client_address, self)
        except (ssl.SSLError, OSError):
            pass

    def handle_error(self, request, client_address):
        pass


def tls11_hello():
    # ServerHello: version 3.2 (TLS 1.1), a random of zeros, no session id,
    # ECDHE-ECDSA-AES128-SHA, no compression, no extensions.
    hello = bytes([3, 2]) + bytes(32) + bytes([0]) + bytes([0xC0, 0x09]) + bytes([0])
    handshake = bytes([2]) + len(hello).to_bytes(3, "big") + hello
    record = bytes([0x16, 3, 2]) + len(handshake).to_bytes(2, "big") + handshake
    listener = socket.create_server(("127.0.0.1", 0))
    print(listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        with conn:
            conn.recv(65536)
            conn.sendall(record)
            time.sleep(0.5)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--tls11-hello", action="store_true")
    args = parser.parse_args()
    if args.tls11_hello:
        return tls11_hello()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server = Server(context, args.root, args.log)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
