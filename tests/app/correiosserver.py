"""A loopback HTTPS stand-in for the postal tracking service, for the tracking tests.

    correiosserver.py --answers FILE --log FILE --cert CERT --key KEY

Prints "PORT <n>" once listening. Every GET is answered from the JSON object in FILE, read
again for each request: the key is the path as sent (percent-encoding kept), the value
{"status": 200, "body": "...", "headers": {"Name": "value"}}. A path FILE does not hold gets
a 404. An answer with "hold": FILE waits until FILE exists, as a service that hangs. Each
request is appended to the log as one JSON line, {"path": ..., "headers": {...}}, as it comes.
"""
import argparse
import http.server
import json
import os
import sys
import time

from servidorlocal import serve_http


class Tratador(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(self.server.opcoes.log, "a", encoding="utf-8") as f:
            f.write(json.dumps({"path": self.path, "headers": dict(self.headers)}) + "\n")
        with open(self.server.opcoes.answers, encoding="utf-8") as f:
            respostas = json.load(f)
        resposta = respostas.get(self.path, {"status": 404, "body": "{}"})
        segura = resposta.get("hold")
        while segura and not os.path.exists(segura):
            time.sleep(0.01)
        corpo = resposta.get("body", "").encode("utf-8")
        self.send_response(resposta.get("status", 200))
        cabecalhos = {"Content-Type": "application/json; charset=utf-8"}
        cabecalhos.update(resposta.get("headers", {}))
        for nome, valor in cabecalhos.items():
            self.send_header(nome, valor)
        self.send_header("Content-Length", str(len(corpo)))
        self.end_headers()
        self.wfile.write(corpo)

    def handle(self):
        # A client that gave its request up has closed the connection: nothing to answer.
        try:
            super().handle()
        except (BrokenPipeError, ConnectionResetError, OSError):
            pass


def main():
    argumentos = argparse.ArgumentParser()
    argumentos.add_argument("--answers", required=True)
    argumentos.add_argument("--log", required=True)
    argumentos.add_argument("--cert", required=True)
    argumentos.add_argument("--key", required=True)
    opcoes = argumentos.parse_args()
    serve_http(Tratador, opcoes.cert, opcoes.key, opcoes=opcoes)


if __name__ == "__main__":
    sys.exit(main())
