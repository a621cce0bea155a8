"""A loopback HTTP(S) file server for the update tests.

    test_atualizacao_http.py --dir DIR [--cert CERT --key KEY]

Prints "PORT <n>" once listening. Serves the files of DIR under "/", and under:
  /lento/<file>    in 16 KB pieces, 20 ms apart (the progress shows several steps)
  /cortado/<file>  announces the whole size, sends half and closes
  /parado/<file>   announces the whole size, sends 1 KB and then nothing
Every request's path is appended to DIR/pedidos.txt.
"""
import argparse
import http.server
import os
import sys
import time

from servidorlocal import serve_http


class Tratador(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(os.path.join(self.directory, "pedidos.txt"), "a") as f:
            f.write(self.path + "\n")
        for prefixo, modo in (("/lento/", "lento"), ("/cortado/", "cortado"), ("/parado/", "parado")):
            if self.path.startswith(prefixo):
                return self.envia(self.path[len(prefixo):], modo)
        return super().do_GET()

    def envia(self, nome, modo):
        caminho = os.path.join(self.directory, nome)
        if not os.path.isfile(caminho):
            self.send_error(404)
            return
        with open(caminho, "rb") as f:
            dados = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/zip")
        self.send_header("Content-Length", str(len(dados)))
        self.end_headers()
        if modo == "lento":
            for i in range(0, len(dados), 16384):
                self.wfile.write(dados[i:i + 16384])
                self.wfile.flush()
                time.sleep(0.02)
        elif modo == "cortado":
            self.wfile.write(dados[: len(dados) // 2])
            self.wfile.flush()
            self.close_connection = True
        else:
            self.wfile.write(dados[:1024])
            self.wfile.flush()
            time.sleep(120)


def main():
    argumentos = argparse.ArgumentParser()
    argumentos.add_argument("--dir", required=True)
    argumentos.add_argument("--cert")
    argumentos.add_argument("--key")
    opcoes = argumentos.parse_args()

    def tratador(*args, **kwargs):
        return Tratador(*args, directory=opcoes.dir, **kwargs)

    serve_http(tratador, opcoes.cert, opcoes.key)


if __name__ == "__main__":
    sys.exit(main())
