#!/usr/bin/env python3
"""Reads the application manifest back out of each built program.

    manifest_test.py EXE...

For every EXE: the resource directory of its PE file holds exactly one
RT_MANIFEST (24), id 1, in one language, which is what the loader reads for
a process's own exe. The text is UTF-8 with an XML declaration and parses
strictly (Windows refuses to start a program whose manifest does not). It
names Windows 7, 8, 8.1 and 10/11 as supported, depends on version 6 of the
common controls (for a processor architecture this program can load), asks
for per-monitor DPI awareness in both the 2005 and the 2016 form, and has no
trustInfo or requestedExecutionLevel: either would switch off the file
virtualization that keeps the 32-bit korvel.exe's korvel.ini in the Windows
folder for a user without administrator rights. Prints every fault and exits
with 1 if there is one.
"""
import re
import struct
import sys
import xml.etree.ElementTree as ET

RT_MANIFEST = 24
RESOURCE_DIRECTORY = 2  # the index of the resource table among the data directories

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
NS = {"asm": ASM_V1, "v3": ASM_V3, "c": COMPATIBILITY, "s2005": SETTINGS_2005, "s2016": SETTINGS_2016}

SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
COMMON_CONTROLS = {"type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
                   "publicKeyToken": "6595b64144ccf1df"}
# The processorArchitecture values a program of each machine can load an
# assembly for; any other makes the loader refuse to start it.
ARCHITECTURES = {0x014C: {"*", "x86"}, 0x8664: {"*", "amd64"}}


class NotPE(Exception):
    pass


class PEFile:
    """Just enough of a PE file to find its resources: the sections and the
    resource table's address."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise NotPE("no MZ header")
        pe = self.u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise NotPE("no PE signature")
        self.machine, sections, optional_size = struct.unpack_from("<H H 12x H", data, pe + 4)
        optional = pe + 24
        magic = self.u16(optional)
        if magic == 0x10B:
            directories = optional + 96
        elif magic == 0x20B:
            directories = optional + 112
        else:
            raise NotPE(f"unknown optional header magic {magic:#x}")
        if self.u32(directories - 4) <= RESOURCE_DIRECTORY:
            raise NotPE("no resource directory entry")
        self.resource_rva, self.resource_size = struct.unpack_from("<I I", data, directories + 8 * RESOURCE_DIRECTORY)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            name, virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<8s I I I I", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode("ascii", "replace"), rva, virtual_size, raw_offset, raw_size))

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def offset(self, rva, size):
        """The file offset of size bytes at rva, which must lie in one
        section's raw data."""
        for _, start, virtual_size, raw_offset, raw_size in self.sections:
            # Past the virtual size a section's padding is not mapped; past
            # the raw size the loader maps zeros, not the file.
            if start <= rva and rva + size <= start + min(virtual_size or raw_size, raw_size):
                return raw_offset + rva - start
        raise NotPE(f"{size} bytes at RVA {rva:#x} lie in no section's file data")

    def resources(self):
        """(type, name, language, bytes) of every resource; a type or name is
        an int for an id, a str for a name."""
        if self.resource_rva == 0:
            return []
        base = self.offset(self.resource_rva, self.resource_size)
        found = []

        def key(entry_name):
            if entry_name & 0x80000000:
                at = base + (entry_name & 0x7FFFFFFF)
                length = self.u16(at)
                return self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            return entry_name

        def walk(directory, path, depth):
            named, ids = struct.unpack_from("<12x H H", self.data, base + directory)
            for i in range(named + ids):
                entry_name, target = struct.unpack_from("<I I", self.data, base + directory + 16 + 8 * i)
                here = path + [key(entry_name)]
                is_directory = bool(target & 0x80000000)
                if is_directory != (depth < 2):
                    raise NotPE(f"resource {here}: a {'directory' if is_directory else 'leaf'} at level {depth + 1}")
                if is_directory:
                    walk(target & 0x7FFFFFFF, here, depth + 1)
                else:
                    rva, size = struct.unpack_from("<I I", self.data, base + target)
                    at = self.offset(rva, size)
                    found.append((*here, self.data[at:at + size]))

        walk(0, [], 0)
        return found


def local(tag):
    return tag.rsplit("}", 1)[-1]


def check_text(text):
    """The manifest as the loader reads it: UTF-8 with a declaration, and
    well-formed XML."""
    faults = []
    if text.startswith(b"\xef\xbb\xbf"):
        text = text[3:]
    declaration = re.match(rb"<\?xml\s+version=([\"'])1\.0\1(?:\s+encoding=([\"'])([^\"']*)\2)?[^>]*\?>", text)
    if not declaration:
        faults.append("the text does not begin with an XML declaration")
    elif declaration.group(3) is not None and declaration.group(3).lower() != b"utf-8":
        faults.append(f"the declaration names the encoding {declaration.group(3).decode()}, not UTF-8")
    try:
        text.decode("utf-8")
    except UnicodeDecodeError as e:
        faults.append(f"the text is not UTF-8: {e}")
        return faults, None
    try:
        return faults, ET.fromstring(text)
    except ET.ParseError as e:
        faults.append(f"the XML does not parse: {e}")
        return faults, None


def check_assembly(root, machine):
    faults = []
    if root.tag != f"{{{ASM_V1}}}assembly" or root.get("manifestVersion") != "1.0":
        faults.append(f"the root is {root.tag} manifestVersion={root.get('manifestVersion')}, "
                      f"not an asm.v1 assembly of manifestVersion 1.0")

    listed = {e.get("Id", "").lower() for e in root.findall("c:compatibility/c:application/c:supportedOS", NS)}
    for guid, windows in SUPPORTED_OS.items():
        if guid not in listed:
            faults.append(f"the compatibility section does not name {windows} {guid}")

    controls = [e for e in root.findall("asm:dependency/asm:dependentAssembly/asm:assemblyIdentity", NS)
                if e.get("name") == COMMON_CONTROLS["name"]]
    if len(controls) != 1:
        faults.append(f"{len(controls)} dependencies on {COMMON_CONTROLS['name']}, not one")
    for identity in controls:
        for attribute, wanted in COMMON_CONTROLS.items():
            if (identity.get(attribute) or "").lower() != wanted.lower():
                faults.append(f"the common controls' {attribute} is {identity.get(attribute)}, not {wanted}")
        architecture = identity.get("processorArchitecture", "*").lower()
        if machine in ARCHITECTURES and architecture not in ARCHITECTURES[machine]:
            faults.append(f"the common controls' processorArchitecture {architecture} is not one this "
                          f"program's machine {machine:#x} can load")

    settings = root.findall("v3:application/v3:windowsSettings", NS)
    if len(settings) != 1:
        faults.append(f"{len(settings)} asm.v3 application/windowsSettings sections, not one")
    for section in settings:
        aware = section.findall("s2005:dpiAware", NS)
        if len(aware) != 1 or (aware[0].text or "").strip().lower() != "true/pm":
            faults.append(f"dpiAware of {SETTINGS_2005} is {[(e.text or '') for e in aware]}, not once true/pm")
        awareness = section.findall("s2016:dpiAwareness", NS)
        modes = [m.strip().lower() for m in (awareness[0].text or "").split(",")] if len(awareness) == 1 else []
        if len(awareness) != 1 or modes[:2] != ["permonitorv2", "permonitor"]:
            faults.append(f"dpiAwareness of {SETTINGS_2016} is {[(e.text or '') for e in awareness]}, "
                          f"not once a list that starts PerMonitorV2, PerMonitor")

    for element in root.iter():
        if local(element.tag).lower() in ("trustinfo", "requestedexecutionlevel"):
            faults.append(f"a {element.tag}, which switches off file virtualization")
    return faults


def check(exe):
    try:
        with open(exe, "rb") as f:
            pe = PEFile(f.read())
        resources = pe.resources()
    except (NotPE, struct.error, UnicodeDecodeError) as e:
        return [f"not a PE file this check can read: {e}"]
    manifests = [(name, language, data) for kind, name, language, data in resources if kind == RT_MANIFEST]
    if len(manifests) != 1 or manifests[0][0] != 1:
        return [f"the RT_MANIFEST resources are {[(n, l) for n, l, _ in manifests]} (name, language), "
                f"not exactly one of id 1"]
    faults, root = check_text(manifests[0][2])
    if root is not None:
        faults += check_assembly(root, pe.machine)
    return faults


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    failed = False
    for exe in sys.argv[1:]:
        faults = check(exe)
        for fault in faults:
            print(f"{exe}: {fault}")
        if not faults:
            print(f"{exe}: its manifest is whole")
        failed = failed or bool(faults)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
