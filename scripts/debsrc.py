#!/usr/bin/env python3
"""Prints deb-src stanzas for every enabled Debian 'deb' entry of this machine's apt sources."""
import glob, os, re, sys

def deb822_stanzas(text):
    for block in re.split(r"\n\s*\n", text):
        fields, key = {}, None
        for line in block.splitlines():
            if line.startswith("#") or not line.strip():
                continue
            if line[0] in " \t" and key:
                fields[key] += " " + line.strip()
                continue
            key, _, value = line.partition(":")
            key = key.strip(); fields[key] = value.strip()
        if fields:
            yield fields

def main():
    out = []
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        if "morveltavrin-src" in path:
            continue
        for st in deb822_stanzas(open(path).read()):
            if "deb" not in st.get("Types", "").split() or st.get("Enabled", "yes").lower() == "no":
                continue
            if "debian" not in st.get("URIs", ""):
                continue
            lines = ["Types: deb-src"] + [f"{k}: {st[k]}" for k in ("URIs", "Suites", "Components", "Signed-By") if k in st]
            out.append("\n".join(lines))
    legacy = ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list"))
    for path in legacy:
        if not os.path.exists(path):
            continue
        for line in open(path):
            m = re.match(r"\s*deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.*)", line)
            if not m or "debian" not in m.group(2):
                continue
            opts = m.group(1) or ""
            signed = re.search(r"signed-by=(\S+?)[\] ]", opts)
            lines = ["Types: deb-src", f"URIs: {m.group(2)}", f"Suites: {m.group(3)}", f"Components: {m.group(4).strip()}"]
            if signed:
                lines.append(f"Signed-By: {signed.group(1)}")
            out.append("\n".join(lines))
    if not out:
        sys.exit("no enabled Debian deb entries found")
    print("\n\n".join(out))

main()
