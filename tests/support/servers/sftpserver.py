#!/usr/bin/python3
"""An SFTP server on 127.0.0.1 for the tests (asyncssh).

Serves --root as "/" to one account checked by this server itself (no system account):
--user, with the password from the environment (MOLVEX_TEST_SFTP_PASSWORD). The host
key is read from --host-key, which is made first (Ed25519) when missing, so a test can
keep two keys and start the server with either. Prints "KEY <openssh public key>" and
"PORT <n>", then one line per event: "LOGIN ok|refused <user>", "WRITE <path>". Ends
when its standard input closes.
"""
import argparse
import asyncio
import os
import sys

import asyncssh


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--host-key", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--port", type=int, default=0)
    a = p.parse_args()
    password = os.environ.get("MOLVEX_TEST_SFTP_PASSWORD", "")

    if not os.path.exists(a.host_key):
        asyncssh.generate_private_key("ssh-ed25519").write_private_key(a.host_key)
    key = asyncssh.read_private_key(a.host_key)

    def event(text):
        print(text, flush=True)

    class Server(asyncssh.SSHServer):
        def begin_auth(self, username):
            return True

        def password_auth_supported(self):
            return True

        def validate_password(self, username, pw):
            ok = username == a.user and pw == password
            event("LOGIN %s %s" % ("ok" if ok else "refused", username))
            return ok

    class Files(asyncssh.SFTPServer):
        def __init__(self, chan):
            super().__init__(chan, chroot=a.root)

        def open(self, path, pflags, attrs):
            if pflags & asyncssh.FXF_WRITE:
                event("WRITE %s" % path.decode(errors="replace"))
            return super().open(path, pflags, attrs)

    async def run():
        server = await asyncssh.create_server(
            Server, "127.0.0.1", a.port, server_host_keys=[key], sftp_factory=Files,
            allow_scp=False, reuse_address=True)
        event("KEY %s" % key.export_public_key("openssh").decode().split(None, 2)[0:2][0] +
              " " + key.export_public_key("openssh").decode().split()[1])
        event("PORT %d" % server.sockets[0].getsockname()[1])
        await asyncio.get_running_loop().run_in_executor(None, sys.stdin.read)
        server.close()

    asyncio.run(run())


if __name__ == "__main__":
    main()
