#!/usr/bin/python3
"""A mail server on 127.0.0.1 for the tests (aiosmtpd).

STARTTLS is offered and required before MAIL, and login is accepted only inside TLS
(or, with --implicit-tls, TLS from the first byte as SMTPS). Every message accepted is
saved in --folder as msg-N.eml (the data exactly as received), its attachments as
msg-N-K.bin, and msg-N.json: the envelope (sender, recipients, whether TLS was up and
who logged in) and the message as Python's own mail parser reads it (decoded headers,
the body text, each attachment's name and type), so a test checks our encoding against
an independent reader. Recipients whose
address starts with "avvist" are refused with 550. The password comes from the
environment (MOLVEX_TEST_SMTP_PASSWORD), never from the command line.

Prints "PORT <n>" when it listens; ends when its standard input closes.
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Handler:
    def __init__(self, folder, implicit_tls):
        self.folder = folder
        self.implicit_tls = implicit_tls
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("avvist"):
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "msg-%d" % self.count)
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content)
        msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        body = msg.get_body(preferencelist=("plain", "html"))
        attachments = []
        for k, part in enumerate(msg.iter_attachments(), start=1):
            name = "%s-%d.bin" % (base, k)
            with open(name, "wb") as f:
                f.write(part.get_payload(decode=True))
            attachments.append({"filename": part.get_filename(), "file": name,
                                "content_type": part.get_content_type()})
        info = {
            "headers": {k: str(v) for k, v in msg.items()},
            "body": body.get_content() if body is not None else "",
            "body_type": body.get_content_type() if body is not None else "",
            "attachments": attachments,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": self.implicit_tls or session.ssl is not None,
            "login": session.auth_data.login.decode() if session.authenticated and
                     isinstance(session.auth_data, LoginPassword) else "",
        }
        with open(base + ".json", "w") as f:
            json.dump(info, f)
        # The message file appears whole, after its envelope.
        os.replace(base + ".eml.part", base + ".eml")
        return "250 Message accepted"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--folder", required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--user", default="")
    p.add_argument("--implicit-tls", action="store_true")
    p.add_argument("--no-starttls", action="store_true",
                   help="offer no STARTTLS (a server a TLS client must refuse)")
    a = p.parse_args()
    password = os.environ.get("MOLVEX_TEST_SMTP_PASSWORD", "").encode()

    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(a.cert, a.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and a.user and
              auth_data.login == a.user.encode() and auth_data.password == password)
        return AuthResult(success=bool(ok), handled=False, auth_data=auth_data)

    handler = Handler(a.folder, a.implicit_tls)

    def factory():
        kwargs = dict(hostname="molvex-test", authenticator=authenticator,
                      auth_required=bool(a.user),
                      # SMTPS is TLS from the start: aiosmtpd sees only STARTTLS as TLS.
                      auth_require_tls=not a.implicit_tls)
        if not a.implicit_tls and not a.no_starttls:
            kwargs.update(tls_context=ctx, require_starttls=True)
        return SMTP(handler, **kwargs)

    async def run():
        loop = asyncio.get_running_loop()
        server = await loop.create_server(factory, host="127.0.0.1", port=0,
                                          ssl=ctx if a.implicit_tls else None)
        print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
        # Ends when the test closes our standard input (or goes away).
        await loop.run_in_executor(None, sys.stdin.read)
        server.close()

    asyncio.run(run())


if __name__ == "__main__":
    main()
