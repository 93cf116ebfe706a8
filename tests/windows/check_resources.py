#!/usr/bin/python3
"""Reads back, with pefile, the Windows resources of every program and DLL
in the staged program folder: each must have a row in the table below and
carry its version information; each program also its application manifest
and the suite's icon.

    check_resources.py PROGRAM_FOLDER VERSION SUITE_ICON
"""
import pathlib
import struct
import sys
import xml.etree.ElementTree as ElementTree

import pefile

# Every .exe and .dll the suite ships: its FileDescription and its kind.
TABLE = {
    "navigator.exe": ("Quellory Navigator", "gui"),
    "convhost.exe": ("Quellory converter host", "console"),
    "VideoHeron.exe": ("Quellory Video Heron", "gui"),
    "tracekit.dll": ("Quellory log and configuration library", "dll"),
    "plugins/passthru.dll": ("Quellory Lossless Copy output plugin", "dll"),
    "plugins/a52enc.dll": ("Quellory AC-3 encoder output plugin", "dll"),
    "plugins/rgbmovie.dll": ("Quellory Zar Avi output plugin (RGB565 video, IMA ADPCM audio)", "dll"),
}

SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
VFT_APP, VFT_DLL = 1, 2

failures = []


def check(condition, name, what):
    if not condition:
        failures.append(f"{name}: {what}")
    return condition


def resources(pe, type_id):
    """{resource id: [data of each language]} of one resource type."""
    found = {}
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for kind in directory.entries if directory else []:
        if kind.id != type_id:
            continue
        for entry in kind.directory.entries:
            found[entry.id] = [pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)
                               for lang in entry.directory.entries]
    return found


def check_version(pe, name, description, kind, version):
    quad = [int(n) for n in version.split(".")] + [0] * (4 - len(version.split(".")))
    fixed = pe.VS_FIXEDFILEINFO[0] if hasattr(pe, "VS_FIXEDFILEINFO") else None
    if not check(fixed is not None, name, "no VERSIONINFO"):
        return
    for field in ("FileVersion", "ProductVersion"):
        got = [getattr(fixed, field + "MS") >> 16, getattr(fixed, field + "MS") & 0xFFFF,
               getattr(fixed, field + "LS") >> 16, getattr(fixed, field + "LS") & 0xFFFF]
        check(got == quad, name, f"fixed {field} {got}, expected {quad}")
    check(fixed.FileType == (VFT_DLL if kind == "dll" else VFT_APP), name, f"file type {fixed.FileType}")
    strings = {}
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    expected = {
        "CompanyName": "Quellory",
        "ProductName": "Quellory Suite",
        "FileDescription": description,
        "FileVersion": version,
        "ProductVersion": version,
        "OriginalFilename": pathlib.PurePath(name).name,
    }
    for key, value in expected.items():
        check(strings.get(key) == value, name, f"{key} is {strings.get(key)!r}, expected {value!r}")
    copyright_text = strings.get("LegalCopyright", "")
    check(copyright_text.startswith("Copyright \u00a9 ") and copyright_text.endswith(" Quellory"),
          name, f"LegalCopyright {copyright_text!r}")


def check_manifest(pe, name, kind, version):
    manifests = resources(pe, pefile.RESOURCE_TYPE["RT_MANIFEST"])
    if kind == "dll":
        check(not manifests, name, "a DLL carries no manifest")
        return
    # One manifest, id 1 (the one a program is started with), one language.
    if not check(list(manifests) == [1] and len(manifests[1]) == 1, name,
                 f"RT_MANIFEST ids {sorted(manifests)}, expected exactly [1]"):
        return
    root = ElementTree.fromstring(manifests[1][0])
    identity = root.find(ASM_V1 + "assemblyIdentity")
    stem = pathlib.PurePath(name).stem
    quad = ".".join((version.split(".") + ["0"] * 4)[:4])
    check(identity is not None and identity.get("name") == f"Quellory.{stem}" and identity.get("version") == quad,
          name, f"assemblyIdentity {identity.attrib if identity is not None else None}")
    level = root.find(f"{ASM_V3}trustInfo/{ASM_V3}security/{ASM_V3}requestedPrivileges/"
                      f"{ASM_V3}requestedExecutionLevel")
    check(level is not None and level.get("level") == "asInvoker", name, "requestedExecutionLevel is not asInvoker")
    oses = {os.get("Id") for os in root.iterfind(f"{COMPAT}compatibility/{COMPAT}application/{COMPAT}supportedOS")}
    check(oses == SUPPORTED_OS, name, f"supportedOS {sorted(oses)}")
    settings = root.find(f"{ASM_V3}application/{ASM_V3}windowsSettings")
    setting = lambda tag: None if settings is None else settings.findtext(tag)  # noqa: E731
    check(setting(SETTINGS_2016 + "longPathAware") == "true", name, "not longPathAware")
    controls = [a for a in root.iterfind(f"{ASM_V1}dependency/{ASM_V1}dependentAssembly/{ASM_V1}assemblyIdentity")
                if a.get("name") == "Microsoft.Windows.Common-Controls"]
    gui = kind == "gui"
    check(bool(controls) == gui, name, "Common Controls dependency" + (" missing" if gui else " in a console program"))
    if controls:
        check(controls[0].get("version") == "6.0.0.0" and controls[0].get("publicKeyToken") == "6595b64144ccf1df",
              name, f"Common Controls {controls[0].attrib}")
    check(setting(SETTINGS_2016 + "dpiAwareness") == ("PerMonitorV2" if gui else None), name,
          f"dpiAwareness {setting(SETTINGS_2016 + 'dpiAwareness')!r}")
    check(setting(SETTINGS_2005 + "dpiAware") == ("true/pm" if gui else None), name,
          f"dpiAware {setting(SETTINGS_2005 + 'dpiAware')!r}")


def icon_file_images(path):
    """{(width, height): image bytes} of an .ico file."""
    data = pathlib.Path(path).read_bytes()
    _, kind, count = struct.unpack_from("<HHH", data)
    assert kind == 1, f"{path} is no icon"
    images = {}
    for i in range(count):
        width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        images[(width or 256, height or 256)] = data[offset:offset + size]
    return images


def check_icon(pe, name, kind, suite_icon):
    groups = resources(pe, pefile.RESOURCE_TYPE["RT_GROUP_ICON"])
    icons = resources(pe, pefile.RESOURCE_TYPE["RT_ICON"])
    if kind == "dll":
        check(not groups, name, "a DLL carries no icon")
        return
    # The first group is the one Explorer and shortcuts show.
    if not check(groups, name, "no RT_GROUP_ICON"):
        return
    group = groups[min(groups)][0]
    _, group_type, count = struct.unpack_from("<HHH", group)
    check(group_type == 1, name, "icon group of another type")
    images = {}
    for i in range(count):
        width, height, _, _, _, _, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        data = icons.get(icon_id, [b""])[0]
        check(len(data) == size, name, f"RT_ICON {icon_id} holds {len(data)} bytes, the group says {size}")
        images[(width or 256, height or 256)] = data
    check({(16, 16), (256, 256)} <= set(images), name, f"icon sizes {sorted(images)} lack 16 or 256")
    check(images == icon_file_images(suite_icon), name, "the icon is not the suite's")


def main():
    folder, version, suite_icon = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3]
    shipped = {p.relative_to(folder).as_posix() for p in folder.rglob("*") if p.suffix.lower() in (".exe", ".dll")}
    for name in sorted(shipped - TABLE.keys()):
        failures.append(f"{name}: shipped, but has no row in {pathlib.Path(__file__).name}'s table")
    for name in sorted(TABLE.keys() - shipped):
        failures.append(f"{name}: in the table, but not in {folder}")
    for name in sorted(shipped & TABLE.keys()):
        description, kind = TABLE[name]
        pe = pefile.PE(str(folder / name))
        check_version(pe, name, description, kind, version)
        check_manifest(pe, name, kind, version)
        check_icon(pe, name, kind, suite_icon)
        print(f"{name}: {kind}, \"{description}\"")
    for failure in failures:
        print("FAIL " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
