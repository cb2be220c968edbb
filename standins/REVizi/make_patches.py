#!/usr/bin/env python3
"""Builds the demo patch packages and writes the leak-repair engine's two patch lists.

  make_patches.py package --stub patchstub.exe --manifest demo_patches.json --out <program folder>
      writes <out>/patches/MV-<kb>-<arch>.exe: the stub with its trailer appended
  make_patches.py lists --manifest demo_patches.json --out <program folder>
      writes <out>/REVizi_X64.xml and <out>/REVizi_X86.xml from the packages, sizes and SHA-256 included

The trailer layout is the one standins/patchstub/PatchTrailer.h reads.
"""
import argparse
import hashlib
import json
import os
import struct
import sys
from xml.sax.saxutils import quoteattr

LISTS = {"x64": "REVizi_X64.xml", "x86": "REVizi_X86.xml"}


def package_name(patch):
    return "MV-%s-%s.exe" % (patch["kb"], patch["arch"])


def kb_number(patch):
    # The engine's record carries the bare number; the page writes "KB" before it.
    kb = patch["kb"]
    return kb[2:] if kb.upper().startswith("KB") else kb


def counted_text(text):
    data = text.encode("utf-16-le")
    return struct.pack("<I", len(data) // 2) + data


def trailer(manifest, patch):
    rule = manifest["rule"]
    payload = struct.pack("<iI", patch.get("exit", 0), patch.get("delayMs", 0))
    payload += counted_text(rule["root"] + "\\" + rule["key"])
    payload += counted_text(patch["kb"])
    payload += counted_text("1")
    return payload + struct.pack("<II", len(payload), 1) + b"REVSTUB1"


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def cmd_package(args, manifest):
    with open(args.stub, "rb") as f:
        stub = f.read()
    folder = os.path.join(args.out, "patches")
    os.makedirs(folder, exist_ok=True)
    for patch in manifest["patches"]:
        write_if_changed(os.path.join(folder, package_name(patch)), stub + trailer(manifest, patch))


def cmd_lists(args, manifest):
    rule = manifest["rule"]
    for arch, name in LISTS.items():
        lines = ['<?xml version="1.0" encoding="utf-8"?>', '<patchlist base="patches\\">']
        for patch in manifest["patches"]:
            if patch["arch"] != arch:
                continue
            path = os.path.join(args.out, "patches", package_name(patch))
            with open(path, "rb") as f:
                data = f.read()
            attrs = [
                ("id", str(patch["id"])), ("kb", kb_number(patch)), ("title", patch["title"]),
                ("summary", patch["summary"]), ("severity", str(patch["severity"])),
                ("size", str(len(data))), ("sha256", hashlib.sha256(data).hexdigest()),
                ("source", package_name(patch)), ("arch", arch), ("os-min", manifest["osMin"]),
            ]
            if patch.get("reboot"):
                attrs.append(("reboot", "1"))
            lines.append("  <patch " + " ".join("%s=%s" % (k, quoteattr(v)) for k, v in attrs) + ">")
            lines.append('    <rule scheme="regvalue" root=%s key=%s value=%s data="1"/>'
                         % (quoteattr(rule["root"]), quoteattr(rule["key"]), quoteattr(patch["kb"])))
            lines.append("  </patch>")
        lines.append("</patchlist>")
        write_if_changed(os.path.join(args.out, name), ("\r\n".join(lines) + "\r\n").encode("utf-8"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["package", "lists"])
    parser.add_argument("--stub")
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    with open(args.manifest, encoding="utf-8") as f:
        manifest = json.load(f)
    if args.command == "package":
        if not args.stub:
            parser.error("package needs --stub")
        cmd_package(args, manifest)
    else:
        cmd_lists(args, manifest)
    return 0


if __name__ == "__main__":
    sys.exit(main())
