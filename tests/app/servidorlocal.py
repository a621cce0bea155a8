"""What the tests' loopback servers share (run by Debian's Python, beside servidorlocal.h):
the TLS context of a test certificate, the "PORT <n>" line that tells the test where the
server listens, and an HTTP(S) server on a free loopback port."""
import http.server
import ssl


def contexto_tls(cert, key):
    contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    contexto.load_cert_chain(cert, key)
    return contexto


def anuncia_porta(porta):
    print("PORT %d" % porta, flush=True)


def serve_http(tratador, cert=None, key=None, **atributos):
    """Serves until killed; `atributos` become attributes of the server, which the handler
    reads as self.server.<name>. With a certificate, HTTPS."""
    servidor = http.server.ThreadingHTTPServer(("127.0.0.1", 0), tratador)
    servidor.daemon_threads = True
    for nome, valor in atributos.items():
        setattr(servidor, nome, valor)
    if cert:
        servidor.socket = contexto_tls(cert, key).wrap_socket(servidor.socket, server_side=True)
    anuncia_porta(servidor.server_address[1])
    servidor.serve_forever()
