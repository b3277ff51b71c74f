#!/usr/bin/env python3
"""Checks of the .FOT font resource files that qorval writes, by loaders that are
not ours. Each check runs the host edition on a fresh C: drive holding the six
catalogue fonts (Hebrew TrueType fonts of Debian's culmus package under the
catalogue's file names), answers the confirmation with Y, and takes the .FOT files
that the new [fonts] lines of WIN.INI name.

  fot_checks.py resources --qorval QORVAL
      icoutils' wrestool must list exactly two resources in each .FOT: the font
      directory (type 7, "FONTDIR") at 0x480 and the TrueType path (type 204) at
      0x400, holding the full DOS path of the copied .TTF file.

  fot_checks.py loader --qorval QORVAL --loader-exe FOT_LOADER_CHECK.EXE
      the installer writes straight into the C: drive of a fresh Wine prefix; then
      fot_loader_check.exe, under Wine without any display and with the system's
      fonts hidden from it, adds each .FOT with AddFontResourceA and must find the
      TrueType file's family afterwards, and not before. A copy of a .FOT whose
      path names a .TTF file that is not there must be refused.

A missing tool or font package is a failure that names the apt-get line to run.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

CULMUS = Path("/usr/share/fonts/truetype/culmus")

# Catalogue rows 1 to 6: the FileBase, and the culmus font copied under that name.
FONTS = [
    ("NTEXTMON", "MiriamMonoCLM-Book.ttf"),
    ("NTXTPRO", "MiriamCLM-Book.ttf"),
    ("ELRONM", "SimpleCLM-Medium.ttf"),
    ("ELRONP", "FrankRuehlCLM-Medium.ttf"),
    ("WEHAD", "HadasimCLM-Regular.ttf"),
    ("WEHM", "KeterYG-Medium.ttf"),
]

FONT_DIRECTORY = "C:\\WINDOWS\\WEBFONTS"  # WIN.INI is found as C:\WINDOWS\WIN.INI
PATH_SLOT, PATH_SLOT_SIZE = 0x400, 128    # the type-204 resource: the .TTF path


class Failure(Exception):
    pass


# ---- prerequisites ---------------------------------------------------------------

def require(missing, afterwards=""):
    """Fails with the apt-get line for the packages of the missing tools, if any."""
    if not missing:
        return
    packages = []
    for _, package in missing:
        for name in package.split():
            if name not in packages:
                packages.append(name)
    lines = ["missing: " + ", ".join(f"{what} ({package})" for what, package in missing),
             "install with:  apt-get install -y " + " ".join(packages)]
    raise Failure("\n".join(lines + ([afterwards] if afterwards else [])))


def missing_culmus():
    absent = [name for _, name in FONTS if not (CULMUS / name).is_file()]
    return [(f"{CULMUS}/{', '.join(absent)}", "culmus")] if absent else []


def wine_runs():
    if not (shutil.which("wine") and shutil.which("wineboot") and shutil.which("wineserver")):
        return False
    try:
        result = subprocess.run(["wine", "--version"], env=dict(os.environ, WINEDEBUG="-all"),
                                capture_output=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired):
        return False
    return result.returncode == 0


# ---- the installer run -----------------------------------------------------------

def host_path(drive_c, dos_path):
    """The host file of a C: path, its names matched without regard to case, as the
    host edition and Wine match them (Wine's own directory is drive_c/windows)."""
    if dos_path[:3].upper() != "C:\\":
        raise Failure(f"not a full C: path: {dos_path}")
    path = drive_c
    for part in filter(None, dos_path[3:].split("\\")):
        match = None
        if path.is_dir():
            match = next((p for p in path.iterdir() if p.name.upper() == part.upper()), None)
        path = match or path / part
    return path


def fonts_entries(win_ini):
    """The key=value lines of every [fonts] section, as DOS reads them (CR LF ends)."""
    entries, in_fonts = [], False
    for line in win_ini.read_bytes().decode("latin-1").split("\r\n"):
        text = line.lstrip(" ")
        if text.startswith("["):
            in_fonts = text.lower().startswith("[fonts]")
        elif in_fonts and "=" in text and not text.startswith(";"):
            key, value = text.split("=", 1)
            entries.append((key, value))
    return entries


def install(qorval, drive_c, work):
    """Runs the installer from C:\\FONTS with the six fonts there and answers Y.
    Returns, per catalogue row, (FileBase, DOS path of its .FOT from WIN.INI, host
    path of that .FOT)."""
    fonts = drive_c / "FONTS"
    fonts.mkdir(parents=True, exist_ok=True)
    for base, culmus in FONTS:
        shutil.copyfile(CULMUS / culmus, fonts / f"{base}.TTF")
    keys = work / "keys.txt"
    keys.write_bytes(b"Y")
    command = [str(qorval), "--drive", f"C={drive_c}", "--cd", "C:\\FONTS",
               "--path", "C:\\WINDOWS", "--console", "raw"]
    with keys.open("rb") as stdin:
        result = subprocess.run(command, stdin=stdin, capture_output=True, timeout=60)
    output = (result.stdout + result.stderr).decode("latin-1")
    if result.returncode != 0:
        raise Failure(f"qorval ended with exit code {result.returncode}:\n{output}")

    win_ini = host_path(drive_c, "C:\\WINDOWS\\WIN.INI")
    entries = fonts_entries(win_ini)
    installed, problems = [], []
    for base, _ in FONTS:
        named = [value for _, value in entries if value.upper().endswith(f"\\{base}.FOT")]
        if len(named) != 1:
            problems.append(f"{len(named)} [fonts] lines of WIN.INI name {base}.FOT")
            continue
        fot = host_path(drive_c, named[0])
        if not fot.is_file():
            problems.append(f"[fonts] names {named[0]}, which is not there")
            continue
        installed.append((base, named[0], fot))
    if problems:
        listing = "\n".join(f"  {k}={v}" for k, v in entries)
        raise Failure("\n".join(problems) + f"\n[fonts] of {win_ini}:\n{listing}\n"
                      f"qorval's output:\n{output}")
    return installed


def windows_win_ini(drive_c):
    """A WIN.INI in C:\\WINDOWS with DOS line ends and a [fonts] section, so that the
    installer has a section to extend."""
    win_ini = host_path(drive_c, "C:\\WINDOWS\\WIN.INI")
    lines = win_ini.read_bytes().decode("latin-1").splitlines() if win_ini.exists() else []
    if not any(line.strip(" ").lower() == "[fonts]" for line in lines):
        lines += ["", "[fonts]"] if lines else ["[fonts]"]
    win_ini.parent.mkdir(parents=True, exist_ok=True)
    win_ini.write_bytes("".join(line + "\r\n" for line in lines).encode("latin-1"))


# ---- check 1: wrestool -------------------------------------------------------------

def wrestool(*arguments):
    result = subprocess.run(["wrestool", *arguments], capture_output=True, timeout=30)
    # wrestool ends with 0 even when it cannot read the file; it says so on stderr.
    if result.returncode != 0 or result.stderr:
        raise Failure(f"wrestool {' '.join(arguments)}: exit code {result.returncode}: "
                      f"{result.stderr.decode(errors='replace').strip()}")
    return result.stdout


def check_resources(fot, dos_path, base):
    """Problems found in the resources that wrestool sees in one .FOT."""
    try:
        return [f"{dos_path}: {problem}" for problem in resource_problems(fot, base)]
    except Failure as failure:
        return [f"{dos_path}: {failure}"]


def resource_problems(fot, base):
    listing = wrestool("-l", str(fot)).decode().split("\n")
    listed = sorted(line.strip() for line in listing if line.strip())
    size = fot.stat().st_size
    expected = [f"--type=204 --name=1 [offset=0x400 size={PATH_SLOT_SIZE}]",
                "--type=7 --name='FONTDIR' [type=fontdir offset=0x480 size="]
    problems = []
    if len(listed) != 2 or listed[0] != expected[0] or not listed[1].startswith(expected[1]):
        problems.append("resources listed:\n    " + "\n    ".join(listed))
    else:
        directory_size = int(listed[1][len(expected[1]):].rstrip("]"))
        # A loader reads the whole declared resource: it must lie inside the file.
        if not 0 < directory_size <= size - 0x480:
            problems.append(f"FONTDIR of {directory_size} bytes at 0x480 in a file of "
                            f"{size} bytes")
    path = wrestool("-x", "--raw", "--type=204", "--name=1", str(fot))
    ttf = f"{FONT_DIRECTORY}\\{base}.TTF".encode()
    if path != ttf.ljust(PATH_SLOT_SIZE, b"\0"):
        text, _, rest = path.partition(b"\0")
        after = " and more after its zero byte" if rest.strip(b"\0") else ""
        problems.append(f"type-204 resource of {len(path)} bytes holds {text!r}{after}, "
                        f"expected {ttf!r} and zero bytes up to {PATH_SLOT_SIZE}")
    return problems


def run_resources(args):
    require(([] if shutil.which("wrestool") else [("wrestool", "icoutils")]) + missing_culmus())
    with tempfile.TemporaryDirectory(prefix="qorval-fot-") as work:
        work = Path(work)
        drive_c = work / "C"
        windows_win_ini(drive_c)
        problems = []
        for base, dos_path, fot in install(args.qorval, drive_c, work):
            found = check_resources(fot, dos_path, base)
            print(f"{'FAIL' if found else 'ok  '} {dos_path}")
            problems += found
        if problems:
            raise Failure("\n".join(problems))


# ---- check 2: Wine's font loader -------------------------------------------------

def ttf_family(path):
    """The family name (name ID 1) of a TrueType file, English, Windows platform:
    the name under which Windows, and Wine, list its face."""
    data = path.read_bytes()
    (tables,) = struct.unpack_from(">H", data, 4)
    for i in range(tables):
        tag, _, offset, _ = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        if tag == b"name":
            break
    else:
        raise Failure(f"{path}: no name table")
    _, count, strings = struct.unpack_from(">HHH", data, offset)
    for i in range(count):
        platform, _, language, name_id, length, at = struct.unpack_from(
            ">HHHHHH", data, offset + 6 + 12 * i)
        if name_id == 1 and platform == 3 and language == 0x409:
            start = offset + strings + at
            return data[start:start + length].decode("utf-16-be")
    raise Failure(f"{path}: no English Windows family name")


FONTCONFIG = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<!-- No <dir> and no <include>: Wine finds no font of the system through
     fontconfig, only its own ones and those the check adds. -->
<fontconfig>
  <cachedir>{cache}</cachedir>
</fontconfig>
"""


def wine_environment(work):
    """Wine without a display (no DISPLAY or WAYLAND_DISPLAY: its graphics driver is
    then the null one, enough for a memory DC) and blind to the system's fonts."""
    fontconfig = work / "fonts.conf"
    fontconfig.write_text(FONTCONFIG.format(cache=work / "fontconfig-cache"))
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(WINEPREFIX=str(work / "prefix"), WINEDEBUG="-all",
               FONTCONFIG_FILE=str(fontconfig),
               # no Mono or Gecko installers and no menu entries while the prefix is made
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    return env


def refused_copy(fot, drive_c):
    """A copy of an installed .FOT whose path names a .TTF file that is not there.
    Only the path differs, so a refusal can only come from the missing file."""
    image = bytearray(fot.read_bytes())
    ttf = f"{FONT_DIRECTORY}\\ABSENT.TTF"
    image[PATH_SLOT:PATH_SLOT + PATH_SLOT_SIZE] = ttf.encode().ljust(PATH_SLOT_SIZE, b"\0")
    dos_path = f"{FONT_DIRECTORY}\\ABSENT.FOT"
    host_path(drive_c, dos_path).write_bytes(image)
    if host_path(drive_c, ttf).exists():
        raise Failure(f"{ttf} should not exist")
    return dos_path


def run(command, env, timeout, what):
    started = time.monotonic()
    try:
        result = subprocess.run(command, env=env, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"{what}: no end after {timeout} s")
    return result, time.monotonic() - started


def run_loader(args):
    missing = [] if wine_runs() else [("wine, wineboot, wineserver", "wine wine64")]
    afterwards = ""
    if not args.loader_exe.is_file():
        if shutil.which("x86_64-w64-mingw32-gcc"):
            raise Failure(f"{args.loader_exe} is not built: build the project again "
                          "(run cmake again if mingw-w64 was installed after it)")
        missing.append(("x86_64-w64-mingw32-gcc", "mingw-w64"))
        afterwards = f"then run cmake and build again, to make {args.loader_exe.name}"
    require(missing + missing_culmus(), afterwards)

    started = time.monotonic()
    work = Path(tempfile.mkdtemp(prefix="qorval-fot-wine-"))
    env = wine_environment(work)
    try:
        result, _ = run(["wineboot", "-i"], env, 180, "wineboot -i")
        if result.returncode != 0:
            raise Failure(f"wineboot -i: exit code {result.returncode}\n"
                          f"{result.stderr.decode(errors='replace')}")
        # wineboot leaves its services running; wait until the prefix is quiet
        # before the installer rewrites win.ini.
        run(["wineserver", "-w"], env, 60, "wineserver -w")
        print(f"Wine prefix made in {time.monotonic() - started:.1f} s")

        drive_c = work / "prefix" / "drive_c"
        windows_win_ini(drive_c)
        installed = install(args.qorval, drive_c, work)

        checks = []
        culmus = dict(FONTS)
        for base, dos_path, _ in installed:
            checks += ["load", dos_path, ttf_family(CULMUS / culmus[base])]
        checks += ["refuse", refused_copy(installed[0][2], drive_c)]

        result, seconds = run(["wine", str(args.loader_exe), *checks], env, 120,
                              "fot_loader_check.exe")
        report = result.stdout.decode(errors="replace").replace("\r", "")
        print(report, end="")
        print(f"font loader run in {seconds:.1f} s")
        lines_ok = [line for line in report.splitlines() if line.startswith("ok ")]
        if result.returncode != 0 or len(lines_ok) != len(installed) + 1:
            raise Failure(f"fot_loader_check.exe: exit code {result.returncode}\n"
                          f"{result.stderr.decode(errors='replace')}")
    finally:
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=60)
        if args.keep:
            print(f"kept {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
        print(f"whole check: {time.monotonic() - started:.1f} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("check", choices=["resources", "loader"])
    parser.add_argument("--qorval", type=Path, required=True, help="the host edition")
    parser.add_argument("--loader-exe", type=Path, help="fot_loader_check.exe (loader)")
    parser.add_argument("--keep", action="store_true", help="keep the Wine prefix")
    args = parser.parse_args()
    if args.check == "loader" and not args.loader_exe:
        parser.error("loader needs --loader-exe")
    try:
        (run_resources if args.check == "resources" else run_loader)(args)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
