"""Writes a sample assignment for the fake management server: one user manifest naming one
fileset revision, the revision's container file and the data of its files, and the
behaviour.json that serves them (logon, tickle, restrictions, the files by key).

    demo_fileset.py STATE_DIR [--user-id N] [--big-mib N] [--client-name NAME]
                    [--relay-data DIR] [--max-kbps N] [--deb FILE --deb-package NAME]

The container is written field by field at the documented offsets (big-endian words, names
in UTF-16BE); the manifest is a big-endian length and the encoded gpb_client.UserManifest.
--relay-data also lays the revision out as a relay serves it (forks in "<id/100*100>.HXD/HX<id>D",
the container in "FILESETS/HX<revision>F"); --max-kbps slows the server's answers.
PYTHONPATH must reach the generated python protobuf classes (HX_GPB_PYTHONPATH).

Layout delivered (below the device's system root):
    /Library/Halvex Demo/            folder
    /Library/Halvex Demo/readme.txt  a small text file
    /Library/Halvex Demo/payload.bin a larger file (--big-mib MiB), to show progress
    /Library/Halvex Demo/postflight.sh a postflight script: it writes "postflight-ran.txt" beside
                                     itself
With --deb the revision is also an installer fileset: the Debian package FILE lies in
"/usr/local/etc/HalvexInstallers/<NAME>.deb/" and the revision names NAME as the package whose
receipt shows it installed.
--requirement-script and --preflight-script carry a script of that phase in the properties
(embedded: it runs before any file is on disk, from "/private/var/tmp/hx-demo/"); each appends a
line to "requirement-ran.txt" or "preflight-ran.txt" in that folder and exits 0, after
--embedded-script-seconds S when given, so that a signal can fall inside it.
--portal-offer also offers a second fileset in the self-service portal (revision 200, "Halvex
Notes", open since the epoch): its manifest entry and the properties the server answers for it
("FSpt").
"""
import argparse
import base64
import binascii
import json
import os
import struct

from halvex.hx_gpb import HXClientMessages_pb2 as client

REVISION_ID = 100
VERSION = 1
FILESET_ID = 10
ASSOCIATION_ID = 1
ROOT_FOLDER = 99
# Folder IDs below 100 mean the root and some above it are fixed places: the revision's own
# folders take higher ones.
FOLDERS = [(2001, ROOT_FOLDER, "Library"), (2002, 2001, "Halvex Demo")]


def utf16be(text):
    return text.encode("utf-16-be")


EXECUTABLE = 0x08  # item flag: the file is a script the revision runs


def file_record(file_id, folder_id, name, size, crc, mode=0o100644, item_flags=0, uid=0):
    name_bytes = utf16be(name)
    fixed = struct.pack(">4sIII II QQ II II IIII II II",
                        b"HXfs", 116 + len(name_bytes), file_id, folder_id,
                        0, 0,                      # creation, modification date
                        size, 0,                   # data, resource fork sizes
                        0, 0,                      # type, creator codes
                        crc, 0,                    # data, resource CRC-32
                        uid, 0, mode, 0,           # uid, gid, mode, fourth access word
                        0, item_flags,             # OS flags, item flags
                        0, 0)                      # reserved, security descriptor length
    return fixed + struct.pack(">6I", *([0xEEEEEEEE] * 6)) + struct.pack(">I", len(name_bytes)) + name_bytes


def folder_record(folder_id, parent_id, name, mode=0o40755):
    name_bytes = utf16be(name)
    fixed = struct.pack(">4sIII II IIII II II",
                        b"HXfs", 84 + len(name_bytes), folder_id, parent_id,
                        0, 0, 0, 0, mode, 0, 0, 0, 0, 0)
    return fixed + struct.pack(">6I", *([0xEEEEEEEE] * 6)) + struct.pack(">I", len(name_bytes)) + name_bytes


def container(files, properties, folders=FOLDERS, script_owner=0, script_mode=0o100755):
    head = struct.pack(">IIIIIIIIII", 1, 2, 3, REVISION_ID, VERSION, 0, len(files), len(folders),
                       60 + len(properties), 0)
    head += b"HXfc" + struct.pack(">IIII", len(properties), FILESET_ID, 1, 0)
    # Joined once at the end: adding each record to the bytes so far copies them all again,
    # minutes for the tens of thousands of small files a run may ask for.
    body = [properties]
    for file_id, folder_id, name, data in files:
        script = file_id == POSTFLIGHT_ID
        body.append(file_record(file_id, folder_id, name, len(data), binascii.crc32(data) & 0xFFFFFFFF,
                                script_mode if script else 0o100644, EXECUTABLE if script else 0,
                                script_owner if script else 0))
    for folder_id, parent_id, name in folders:
        body.append(folder_record(folder_id, parent_id, name))
    return head + b"".join(body)


POSTFLIGHT_ID = 1003
SMALL_FILES_FIRST_ID = 10000
POSTFLIGHT = b"""#!/bin/sh
# Runs after the files are in place.
here=$(dirname "$0")
echo "postflight ran" >> "$here/postflight-ran.txt"
"""


def postflight(seconds):
    """The script; with seconds it first waits that long, so that it can be stopped midway
    (a stopped run leaves no line behind)."""
    if not seconds:
        return POSTFLIGHT
    return POSTFLIGHT.replace(b'here=$(dirname "$0")\n', b'here=$(dirname "$0")\nsleep %d\n' % seconds)


def installer_folders(package):
    return [(2101, ROOT_FOLDER, "usr"), (2102, 2101, "local"), (2103, 2102, "etc"), (2104, 2103, "HalvexInstallers"),
            (2105, 2104, package + ".deb")]


REQUIREMENT_ID = 1101
PREFLIGHT_ID = 1102
EMBEDDED_FOLDER = "/private/var/tmp/hx-demo"


def embedded_script(name, seconds):
    """A requirement or preflight script: it runs from a private folder inside EMBEDDED_FOLDER
    and notes its run in the folder above."""
    wait = b"sleep %d\n" % seconds if seconds else b""
    return (b"#!/bin/sh\n" + wait +
            b'echo "%s ran" >> "$(dirname "$0")/../%s-ran.txt"\n' % (name.encode(), name.encode()))


def embedded_keys(phases, seconds):
    """The properties of embedded scripts: one list per phase (phases: (key, file ID, name))
    and the scripts' paths and contents."""
    keys = b""
    scripts = b""
    for key, file_id, name in phases:
        listed = client.FileToExecuteArray()
        entry = listed.filesToExecute.add()
        entry.id = file_id
        entry.wait = True
        entry.wait_minutes = 1
        keys += b"<key>" + key + b"</key><data>" + base64.b64encode(listed.SerializeToString()) + b"</data>"
        script = client.EmbeddedScript()
        script.path = "%s/%s.sh" % (EMBEDDED_FOLDER, name)
        script.contents = embedded_script(name, seconds)
        scripts += (b"<key>%d</key><data>" % file_id) + base64.b64encode(script.SerializeToString()) + b"</data>"
    if not phases:
        return b""
    return keys + b"<key>embeddedScripts</key><dict>" + scripts + b"</dict>"


def properties_plist(installer=None, embedded=b""):
    """The name, and the per-phase script lists: none at activation, the script at postflight;
    with installer (package name, file name) the keys of an installer fileset."""
    none = client.FileToExecuteArray()
    postflight = client.FileToExecuteArray()
    entry = postflight.filesToExecute.add()
    entry.id = POSTFLIGHT_ID
    entry.wait = True
    data = lambda message: base64.b64encode(message.SerializeToString())
    extra = b""
    if installer:
        extra = (b"<key>isPatchInstaller</key><true/>"
                 b"<key>patchInstallerName</key><string>" + installer[1].encode() + b"</string>"
                 b"<key>patchInstallerIndentifier</key><array><string>" + installer[0].encode() + b"</string></array>")
    return (b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
            b"<key>name</key><string>Halvex Demo</string>" + extra + embedded +
            b"<key>activationScripts</key><data>" + data(none) + b"</data>"
            b"<key>postflightScripts</key><data>" + data(postflight) + b"</data>"
            b"</dict></plist>\n")


PORTAL_REVISION_ID = 200
PORTAL_FILESET_ID = 20
PORTAL_TITLE = "Halvex Notes"


def portal_properties():
    """The answer to the properties request of the portal's offer: the offered revision found,
    with its name and the portal's title."""
    plist = (b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
             b"<key>name</key><string>" + PORTAL_TITLE.encode() + b"</string>"
             b"<key>kioskName</key><string>" + PORTAL_TITLE.encode() + b"</string>"
             b"</dict></plist>\n")
    return {"type": "gpb_server.FilesetPropertiesList",
            "json": {"fs_property": [{"id": PORTAL_REVISION_ID, "version": VERSION, "found": True,
                                      "plist_data": base64.b64encode(plist).decode()}]}}


def manifest(user_id, client_name, portal_offer=False):
    m = client.UserManifest()
    m.model_number = 1
    m.user_id = user_id
    m.client_name = client_name
    f = m.filesets.add()
    f.revision_id = REVISION_ID
    f.version = VERSION
    f.id = FILESET_ID
    f.association_id = ASSOCIATION_ID
    f.fileset_name = "Halvex Demo"
    f.fileset_revision_name = "1.0"
    if portal_offer:
        k = m.filesets.add()
        k.revision_id = PORTAL_REVISION_ID
        k.version = VERSION
        k.id = PORTAL_FILESET_ID
        k.association_id = ASSOCIATION_ID
        k.kiosk = True
        k.activate_time = 1
        k.fileset_name = PORTAL_TITLE
        k.fileset_revision_name = "1.0"
    body = m.SerializeToString()
    return struct.pack(">I", len(body)) + body


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("state_dir")
    parser.add_argument("--user-id", type=int, default=42)
    parser.add_argument("--big-mib", type=int, default=64)
    parser.add_argument("--client-name", default="demo-mac")
    parser.add_argument("--relay-data")
    parser.add_argument("--max-kbps", type=int, default=0)
    parser.add_argument("--deb")
    parser.add_argument("--deb-package")
    parser.add_argument("--web-secrets", action="store_true",
                        help="the tickle carries web-service settings with shared secrets")
    # The postflight script as the server describes it: its owner's user id and its mode.
    parser.add_argument("--script-owner", type=int, default=0)
    parser.add_argument("--script-mode", type=lambda text: int(text, 8), default=0o100755)
    # Many small files make the activation last long enough for its progress to be seen.
    parser.add_argument("--small-files", type=int, default=0)
    parser.add_argument("--script-seconds", type=int, default=0,
                        help="the postflight script waits that long before it writes its line")
    parser.add_argument("--requirement-script", action="store_true")
    parser.add_argument("--preflight-script", action="store_true")
    parser.add_argument("--embedded-script-seconds", type=int, default=0)
    parser.add_argument("--portal-offer", action="store_true")
    args = parser.parse_args()

    served = os.path.join(args.state_dir, "served")
    os.makedirs(served, exist_ok=True)
    readme = b"Delivered by the Halvex client demo.\n"
    # Varied bytes, so a fork that lands shifted or cut shows in its CRC.
    block = bytes((i * 7 + 3) & 0xFF for i in range(1 << 16))
    payload = block * (args.big_mib * 16)
    files = [(1001, 2002, "readme.txt", readme), (1002, 2002, "payload.bin", payload),
             (POSTFLIGHT_ID, 2002, "postflight.sh", postflight(args.script_seconds))]
    files += [(SMALL_FILES_FIRST_ID + n, 2002, "part-%05d.txt" % n, b"part %d\n" % n) for n in range(args.small_files)]
    folders = FOLDERS
    installer = None
    if args.deb:
        with open(args.deb, "rb") as deb:
            files.append((1004, 2105, os.path.basename(args.deb), deb.read()))
        folders = FOLDERS + installer_folders(args.deb_package)
        installer = (args.deb_package, os.path.basename(args.deb))
    phases = []
    if args.requirement_script:
        phases.append((b"requirementScripts", REQUIREMENT_ID, "requirement"))
    if args.preflight_script:
        phases.append((b"preflightScripts", PREFLIGHT_ID, "preflight"))
    embedded = embedded_keys(phases, args.embedded_script_seconds)
    revision = container(files, properties_plist(installer, embedded), folders, args.script_owner, args.script_mode)

    paths = {}

    def put(key, name, data):
        path = os.path.join(served, name)
        with open(path, "wb") as out:
            out.write(data)
        paths[key] = path

    put("M:%d" % args.user_id, "manifest", manifest(args.user_id, args.client_name, args.portal_offer))
    put("F:%d:%d" % (REVISION_ID, VERSION), "container", revision)
    for file_id, _, name, data in files:
        put("D:%d" % file_id, name, data)
    if args.relay_data:
        for file_id, _, _, data in files:
            bucket = os.path.join(args.relay_data, "%d.HXD" % (file_id // 100 * 100))
            os.makedirs(bucket, exist_ok=True)
            with open(os.path.join(bucket, "HX%dD" % file_id), "wb") as out:
                out.write(data)
        os.makedirs(os.path.join(args.relay_data, "FILESETS"), exist_ok=True)
        with open(os.path.join(args.relay_data, "FILESETS", "HX%dF" % REVISION_ID), "wb") as out:
            out.write(revision)

    logon = {"type": "gpb_client.LoginResponse",
             "json": {"last_model_version": 1, "user_allowed": True, "last_user_id": str(args.user_id),
                      "current_client_name": args.client_name}}
    tickle = {"type": "gpb_client.TickleResponse", "json": {"last_model_version": 1, "user_locked": False}}
    if args.web_secrets:
        # The web services' settings, each with its shared secret, as a configured server sends
        # them: the inventory service the run starts on the default port, and the identity
        # service's port, so the device's certificate requests stay where they are.
        tickle["json"]["inventory_settings"] = {"host": "127.0.0.1", "server_ssl_port": 20445,
                                                "shared_secret": "inventory-secret-of-the-demo"}
        tickle["json"]["mdm_settings"] = {"host": "127.0.0.1", "server_ssl_port": 20443,
                                          "shared_secret": "mdm-secret-of-the-demo"}
    empty_policy = ('<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>'
                    '<key>payloads</key><array/></dict></plist>')
    restrictions = {"type": "gpb_client.RestrictionsResponse",
                    "json": {"contents": base64.b64encode(empty_policy.encode()).decode()}}
    # The portal's categories and download counts: nothing offered.
    categories = {"type": "gpb_kiosk.KioskCategoryResponse", "json": {}}
    counts = {"type": "gpb_client.KioskFilesetInfoList", "json": {}}
    replies = {"F2BL": logon, "HXIL": logon, "HXtk": tickle, "HXgr": restrictions, "FKCL": categories,
               "FSil": counts}
    if args.portal_offer:
        replies["FSpt"] = portal_properties()
    behaviour = {
        "replies": replies,
        "request_types": {"F2BL": "gpb_client.Login", "HXtk": "gpb_client.Tickle",
                          "ssV2": "gpb_client.FilesetStatus", "fsV2": "gpb_client.FilesetStatusList"},
        "model_version": 1,
        "max_kbps": args.max_kbps,
        "files": paths,
    }
    with open(os.path.join(args.state_dir, "behaviour.json"), "w") as out:
        json.dump(behaviour, out, indent=1)


if __name__ == "__main__":
    main()
