#!/usr/bin/env python3
"""Writes the skin archive that the framework tests embed as their "UI" 138 resource."""
import sys
import zipfile

ITEMS = {
    "DARuvuRA/xml/resource.xml":
        '<root><res type="cfg" name="origin" value="resource"/>'
        '<res type="xml" name="dlg_res" file="dlg_res.xml"/></root>',
    "DARuvuRA/xml/dlg_res.xml": '<dlg name="from-resource"/>',
}

with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    for name, text in ITEMS.items():
        archive.writestr(name, text.encode("utf-8"))
