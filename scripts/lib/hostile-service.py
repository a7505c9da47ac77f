#!/usr/bin/env python3
"""A hostile stand-in for the Quillora service (and a local Ollama) on 127.0.0.1, for trying the
running application against a peer that never stops sending: one exchange, named by FLOOD, is
answered with a body that never ends, written as fast as the connection takes it; every other
request gets the service's ordinary answer. Each flooded answer writes one line to LOG when it
ends: the path, the body bytes sent, the seconds it lasted, and how it ended ("hung up" when the
application closed the connection, "stopped" when the server reached CAP bytes by itself).

  hostile-service.py FLOOD LOG CAP PORT [OLLAMA_PORT]

FLOOD is one of: sign-in, me, refresh, vocabulary-sync, upload, polish, polish-comments, readyz, feed,
ollama-tags, ollama-chat, none."""

import json
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

flood, log_path, cap = sys.argv[1], sys.argv[2], int(sys.argv[3])
port = int(sys.argv[4])
ollama_port = int(sys.argv[5]) if len(sys.argv) > 5 else 0
log_lock = threading.Lock()
# What each answer still going out has sent so far, written to LOG.progress every second.
in_flight = {}


def report_progress():
    while True:
        time.sleep(1)
        with log_lock, open(log_path + ".progress", "w") as progress:
            for key, (path, sent) in list(in_flight.items()):
                progress.write(f"{path} {sent}\n")


threading.Thread(target=report_progress, daemon=True).start()

ME = b'{"account":{"email":"sam@example.com","emailVerified":true,"locale":"en"}}'
TOKENS = (b'{"accessToken":"a2","refreshToken":"r2",'
          b'"accessTokenExpiresAt":"2030-01-01T00:00:00Z"}')
VOCABULARY = b'{"hints":[],"corrections":[],"snippets":[]}'
TRANSCRIPT = b'{"text":"hello there"}'
POLISHED = b'event: delta\ndata: {"text":"Hello there."}\n\nevent: done\ndata: {}\n\n'


def unit_of(kind):
    """One repeated piece of the endless body."""
    if kind == "polish":
        return b'event: delta\ndata: {"text":"' + b"a" * 1000 + b'"}\n\n'
    if kind == "polish-comments":
        return b": keep-alive" + b" " * 1000 + b"\n\n"
    if kind == "ollama-chat":
        return b'{"message":{"content":"' + b"a" * 1000 + b'"},"done":false}\n'
    return b" " * 1000


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def take_body(self):
        length = int(self.headers.get("content-length", 0) or 0)
        if length:
            self.rfile.read(length)

    def answer(self, status, body, kind="application/json"):
        self.send_response(status)
        self.send_header("content-type", kind)
        self.send_header("content-length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def endless(self, kind, content_type):
        self.send_response(200)
        self.send_header("content-type", content_type)
        self.send_header("transfer-encoding", "chunked")
        self.end_headers()
        self.wfile.flush()
        unit = unit_of(kind)
        body = unit * max(1, (256 * 1024) // len(unit))
        piece = b"%x\r\n" % len(body) + body + b"\r\n"
        sent, started, ending = 0, time.monotonic(), "stopped"
        with log_lock, open(log_path, "a") as log:
            log.write(f"{self.path.split('?')[0]} started\n")
        connection = self.connection
        try:
            while sent < cap:
                connection.sendall(piece)
                sent += len(piece)
                in_flight[id(self)] = (self.path.split("?")[0], sent)
        except OSError:
            ending = "hung up"
        in_flight.pop(id(self), None)
        with log_lock, open(log_path, "a") as log:
            log.write(f"{self.path.split('?')[0]} {sent} {time.monotonic() - started:.1f} "
                      f"{ending}\n")
        self.close_connection = True
        if ending == "stopped":
            # Not a byte more, and no end either: wait for the application to give up.
            try:
                connection.settimeout(600)
                while connection.recv(65536):
                    pass
            except OSError:
                pass

    def do_GET(self):
        path = self.path.split("?")[0].rstrip("/")
        if self.headers.get("upgrade", "").lower() == "websocket":
            # No streaming socket here: the dictation goes up whole, as after a dropped socket.
            self.answer(404, b'{"error":{"code":"not_found","message":"No."}}')
        elif path.endswith("/v1/me"):
            self.endless("me", "application/json") if flood == "me" else self.answer(200, ME)
        elif path.endswith("/v1/me/vocabulary"):
            self.answer(200, VOCABULARY)
        elif path.endswith("/readyz"):
            self.endless("readyz", "text/plain") if flood == "readyz" else self.answer(
                200, b"ok", "text/plain")
        elif path.endswith("/feed.json") and flood == "feed":
            self.endless("feed", "application/json")
        elif path.endswith("/api/tags"):
            if flood == "ollama-tags":
                self.endless("ollama-tags", "application/json")
            else:
                self.answer(200, b'{"models":[{"name":"qwen2.5:3b","digest":"d1"}]}')
        elif path.endswith("/api/version"):
            self.answer(200, b'{"version":"0.5.0"}')
        else:
            self.answer(404, b'{"error":{"code":"not_found","message":"No."}}')

    def do_POST(self):
        path = self.path.split("?")[0].rstrip("/")
        self.take_body()
        if path.endswith("/v1/auth/register") or path.endswith("/v1/auth/login"):
            self.endless("sign-in", "application/json") if flood == "sign-in" else self.answer(
                200, TOKENS)
        elif path.endswith("/v1/auth/refresh"):
            self.endless("refresh", "application/json") if flood == "refresh" else self.answer(
                200, TOKENS)
        elif path.endswith("/v1/me/vocabulary/sync"):
            self.endless("sync", "application/json") if flood == "vocabulary-sync" \
                else self.answer(200, VOCABULARY)
        elif path.endswith("/v1/transcribe"):
            self.endless("upload", "application/json") if flood == "upload" else self.answer(
                200, TRANSCRIPT)
        elif path.endswith("/v1/polish"):
            if flood in ("polish", "polish-comments"):
                self.endless(flood, "text/event-stream")
            else:
                self.answer(200, POLISHED, "text/event-stream")
        elif path.endswith("/api/chat"):
            if flood == "ollama-chat":
                self.endless("ollama-chat", "application/x-ndjson")
            else:
                self.answer(200, b'{"message":{"content":"Hello there."},"done":true}\n',
                            "application/x-ndjson")
        else:
            self.answer(404, b'{"error":{"code":"not_found","message":"No."}}')


class Server(ThreadingHTTPServer):
    daemon_threads = True
    address_family = socket.AF_INET


servers = [Server(("127.0.0.1", port), Handler)]
if ollama_port:
    servers.append(Server(("127.0.0.1", ollama_port), Handler))
for server in servers[1:]:
    threading.Thread(target=server.serve_forever, daemon=True).start()
servers[0].serve_forever()
