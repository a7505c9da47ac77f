#!/usr/bin/env python3
"""A stand-in for the account's vocabulary service on 127.0.0.1, for measuring the running
application: it holds an account with WORDS words, folds in the rows each sync sends and answers
with the whole vocabulary, as the service does. Every other request gets 404.

  vocabulary-service.py WORDS PORT"""

import json
import sys
import uuid
from http.server import BaseHTTPRequestHandler, HTTPServer

STAMP = "2026-12-01T10:00:00.000Z"
store = {"hints": {}, "corrections": {}, "snippets": {}}
for i in range(int(sys.argv[1])):
    key = str(uuid.uuid4()).upper()
    store["hints"][key] = {"id": key, "phrase": f"word{i:05d}", "isEnabled": True,
                           "addedAt": STAMP, "updatedAt": STAMP}


class Handler(BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("content-length", 0)))
        if not self.path.rstrip("/").endswith("/v1/me/vocabulary/sync"):
            self.send_error(404)
            return
        changes = json.loads(body)["changes"]
        for kind in store:
            for row in changes.get(kind, []):
                store[kind][row["id"]] = row
        answer = json.dumps({kind: list(rows.values()) for kind, rows in store.items()}).encode()
        self.send_response(200)
        self.send_header("content-type", "application/json")
        self.send_header("content-length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def do_GET(self):
        self.send_error(404)

    def log_message(self, *args):
        pass


HTTPServer(("127.0.0.1", int(sys.argv[2])), Handler).serve_forever()
