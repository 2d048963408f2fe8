#!/usr/bin/python3
"""An FTP server with explicit TLS (AUTH TLS) on 127.0.0.1 for the tests (pyftpdlib).

The control and data connections must both be in TLS. One account, --user, with the
password from the environment (MOLVEX_TEST_FTP_PASSWORD), writing to --root. Prints
"PORT <n>" when it listens; ends when its standard input closes.
"""
import argparse
import os
import sys
import threading

from OpenSSL import SSL
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    a = p.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(a.user, os.environ.get("MOLVEX_TEST_FTP_PASSWORD", ""), a.root,
                        perm="elradfmwMT")
    handler = TLS_FTPHandler
    handler.certfile = a.cert
    handler.keyfile = a.key
    # pyftpdlib's data connections fail their handshake under TLS 1.3 (PyOpenSSL's
    # session reuse); TLS 1.2 is what the client's minimum is anyway.
    handler.ssl_protocol = SSL.TLSv1_2_METHOD
    handler.tls_control_required = True
    handler.tls_data_required = True
    handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)

    def watch():
        sys.stdin.read()
        server.close_all()
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
