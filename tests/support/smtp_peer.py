"""A loopback SMTP server for tests (aiosmtpd). Each accepted message is parsed with Python's email
module and written as one JSON line (envelope, decoded headers, MIME tree) to OUT/received.jsonl."""
import argparse
import asyncio
import email
import email.policy
import hashlib
import json
import os
import ssl
import sys
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

ap = argparse.ArgumentParser()
ap.add_argument("--port", type=int, required=True)
ap.add_argument("--out", required=True)
ap.add_argument("--mode", choices=["plain", "starttls", "implicit"], default="plain")
ap.add_argument("--cert")
ap.add_argument("--key")
ap.add_argument("--auth", help="user:password required to send")
ap.add_argument("--refuse", action="append", default=[], help="recipient refused at RCPT")
ap.add_argument("--drop", action="append", default=[], help="recipient whose message loses the connection in DATA")
ap.add_argument("--stall", action="append", default=[], help="recipient whose message is never answered")
ap.add_argument("--count-only", action="store_true", help="record sizes only")
ap.add_argument("--keep-files", action="store_true", help="write each attachment to OUT/<sha1>")
args = ap.parse_args()

lock = threading.Lock()
out_file = os.path.join(args.out, "received.jsonl")


def tree(part):
    node = {
        "type": part.get_content_type(),
        "charset": part.get_content_charset(),
        "filename": part.get_filename(),
        "cid": part.get("Content-ID"),
        "disposition": part.get_content_disposition(),
        "encoding": part.get("Content-Transfer-Encoding"),
    }
    if part.is_multipart():
        node["parts"] = [tree(p) for p in part.get_payload()]
    else:
        payload = part.get_payload(decode=True) or b""
        if part.get_content_maintype() == "text":
            node["text"] = payload.decode(part.get_content_charset() or "ascii")
        else:
            node["size"] = len(payload)
            node["sha1"] = hashlib.sha1(payload).hexdigest()
            if args.keep_files:
                with open(os.path.join(args.out, node["sha1"]), "wb") as f:
                    f.write(payload)
    return node


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in args.refuse:
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if any(r in args.drop for r in envelope.rcpt_tos):
            server.transport.abort()
            return "421 closing"
        if any(r in args.stall for r in envelope.rcpt_tos):
            await asyncio.sleep(60)
            return "451 late"
        record = {"mail_from": envelope.mail_from, "rcpt": envelope.rcpt_tos,
                  "tls": server.transport.get_extra_info("ssl_object") is not None, "auth": bool(session.authenticated),
                  "bytes": len(envelope.content)}
        if not args.count_only:
            msg = email.message_from_bytes(envelope.content, policy=email.policy.default)
            record["headers"] = {k: str(msg[k]) for k in
                                 ["From", "To", "Cc", "Bcc", "Subject", "X-Mailer", "Disposition-Notification-To",
                                  "Message-ID", "Date", "X-Priority"] if msg[k] is not None}
            record["tree"] = tree(msg)
        with lock:
            with open(out_file, "a", encoding="utf-8") as f:
                f.write(json.dumps(record, ensure_ascii=False) + "\n")
        return "250 Message accepted"


def authenticator(server, session, envelope, mechanism, auth_data):
    user, _, password = args.auth.partition(":")
    ok = auth_data.login.decode() == user and auth_data.password.decode() == password
    return AuthResult(success=ok)


kwargs = {}
context = None
if args.mode != "plain":
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
if args.mode == "starttls":
    kwargs.update(tls_context=context, require_starttls=True)
if args.auth:
    kwargs.update(authenticator=authenticator, auth_required=True, auth_require_tls=args.mode != "plain")
controller = Controller(Handler(), hostname="127.0.0.1", port=args.port,
                        ssl_context=context if args.mode == "implicit" else None,
                        server_hostname="localhost", **kwargs)
controller.start()
print("READY", flush=True)
try:
    for line in sys.stdin:
        pass
finally:
    controller.stop()
