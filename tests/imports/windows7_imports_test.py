#!/usr/bin/env python3
"""Checks that programs start on Windows 7 SP1, from their PE headers alone.

    windows7_imports_test.py OBJDUMP LIST EXE...

For every EXE, from `OBJDUMP -p` (the MinGW objdump): the operating-system and
subsystem versions the header asks for are 6.1, there is no delay-import
table (whose DLLs this check does not read), every imported DLL is one that
LIST names as a Windows 7 DLL, and no imported function is one that LIST names
as later than Windows 7. Prints every fault and exits with 1 if there is one.
"""
import re
import subprocess
import sys

WINDOWS7 = (6, 1)


def read_list(path):
    dlls, later = set(), {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            if fields[0] == "dll" and len(fields) == 2:
                dlls.add(fields[1].lower())
            elif fields[0] == "later" and len(fields) == 4:
                later[(fields[1].lower(), fields[2])] = fields[3]
            else:
                sys.exit(f"{path}:{number}: not an entry: {line.strip()}")
    return dlls, later


def read_header(text):
    """The header's named numbers and the data directories' addresses."""
    fields = dict(re.findall(r"^(\w+)\s+([0-9A-Fa-f]+)\b", text, re.M))
    directories = {name.strip(): int(address, 16)
                   for address, name in re.findall(r"^Entry [0-9a-f] ([0-9a-f]+) [0-9a-f]+ ([^\[\n]+)", text, re.M)}
    return fields, directories


def read_imports(text):
    """(dll, function) pairs of the import tables; an ordinal import is '#N'."""
    imports, dll = [], None
    for line in text.splitlines():
        named = re.match(r"\s+DLL Name: (\S+)", line)
        if named:
            dll = named.group(1)
            continue
        if dll is None:
            continue
        entry = re.match(r"\t[0-9a-f]+\t\s*(\d+)\s*(\S*)", line)
        if entry:
            imports.append((dll, entry.group(2) or "#" + entry.group(1)))
        elif not line.strip():
            dll = None
    return imports


def check(objdump, dlls, later, exe):
    text = subprocess.run([objdump, "-p", exe], check=True, capture_output=True, text=True).stdout
    faults = []
    fields, directories = read_header(text)
    for what in ("OSystem", "Subsystem"):
        version = (int(fields.get(f"Major{what}Version", "-1")), int(fields.get(f"Minor{what}Version", "-1")))
        if version != WINDOWS7:
            faults.append(f"the header's {what} version is {version[0]}.{version[1]}, not 6.1")
    if "Delay Import Directory" not in directories:
        faults.append("objdump shows no delay-import entry: is this a PE file?")
    elif directories["Delay Import Directory"] != 0:
        faults.append("a delay-import table, which this check cannot read")
    imports = read_imports(text)
    if not imports:
        faults.append("no imports found: objdump's format may have changed")
    for dll, function in imports:
        if dll.lower() not in dlls:
            faults.append(f"imports {function} from {dll}, which is not a Windows 7 DLL")
        elif (dll.lower(), function) in later:
            faults.append(f"imports {function} from {dll}, which came with Windows {later[(dll.lower(), function)]}")
    return faults


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    objdump, listed, exes = sys.argv[1], sys.argv[2], sys.argv[3:]
    dlls, later = read_list(listed)
    failed = False
    for exe in exes:
        faults = check(objdump, dlls, later, exe)
        for fault in faults:
            print(f"{exe}: {fault}")
        if not faults:
            print(f"{exe}: starts on Windows 7")
        failed = failed or bool(faults)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
