# A loopback SMTP server for the tests, on Debian's aiosmtpd: STARTTLS with the given
# certificate (required unless --no-tls), LOGIN/PLAIN authentication over TLS, and each
# message written as JSON (headers, body, attachments with their MD5) to OUT.N.json; every
# EHLO adds a line to OUT.ehlo. Prints "PORT n" once it listens.
import argparse, asyncio, email, email.policy, hashlib, json, socket, sys, time
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
from servidorlocal import anuncia_porta, contexto_tls

p = argparse.ArgumentParser()
p.add_argument('--cert'); p.add_argument('--key'); p.add_argument('--out', required=True)
p.add_argument('--user', default=''); p.add_argument('--password', default='')
p.add_argument('--no-tls', action='store_true')
a = p.parse_args()
count = 0

class Handler:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        with open(a.out + '.ehlo', 'a') as f:
            f.write(hostname + '\n')
        session.host_name = hostname
        return responses

    async def handle_DATA(self, server, session, envelope):
        global count
        count += 1
        msg = email.message_from_bytes(envelope.content, policy=email.policy.default)
        body, files = None, []
        for part in msg.walk():
            if part.is_multipart():
                continue
            if part.get_filename():
                data = part.get_payload(decode=True)
                files.append({'name': part.get_filename(), 'type': part.get_content_type(),
                              'size': len(data), 'md5': hashlib.md5(data).hexdigest()})
            elif part.get_content_type() == 'text/plain' and body is None:
                body = part.get_content()
        out = {'mail_from': envelope.mail_from, 'rcpt_tos': envelope.rcpt_tos,
               'tls': session.ssl is not None, 'login': getattr(session, 'zz_login', None),
               'subject': str(msg['subject']), 'from': str(msg['from']), 'to': str(msg['to']),
               'date': str(msg['date']), 'body': body, 'files': files}
        with open('%s.%d.json' % (a.out, count), 'w') as f:
            json.dump(out, f)
        return '250 OK'

def authenticate(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == a.user
          and auth_data.password.decode() == a.password)
    if ok:
        session.zz_login = auth_data.login.decode()
    return AuthResult(success=ok, handled=False)

s = socket.socket(); s.bind(('127.0.0.1', 0)); port = s.getsockname()[1]; s.close()
kw = {}
if not a.no_tls:
    kw = dict(tls_context=contexto_tls(a.cert, a.key), require_starttls=True,
              auth_require_tls=True)
c = Controller(Handler(), hostname='127.0.0.1', port=port, authenticator=authenticate,
               auth_required=bool(a.user), **kw)
c.start()
anuncia_porta(port)
try:
    while True:
        time.sleep(3600)
finally:
    c.stop()
