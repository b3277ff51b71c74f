#!/usr/bin/env python3
"""check_release.py: makes the DOS release into a temporary folder (as the build
target `release` does) and checks it as a user would receive it: the zip holds
exactly QORVAL.EXE (the one built), README.TXT, FILE_ID.DIZ and APPINFO/QORVAL.LSM;
the floppy image is a sound 1.44 MB FAT12 volume (fsck.fat -n) with the same files;
the texts are CP437 with CR LF line ends and keep their width; README.TXT names the
six fonts as the program lists them; QORVAL.LSM is an LSM entry (Begin3, the fields
DOS archives and FreeDOS's package tools read, End) of this version, entered on the
release's date. The release is made a second time two seconds later and must be the
same bytes, every file and directory in both archives dated at the release's time
(the last commit's, or SOURCE_DATE_EPOCH). Then QORVAL.EXE is run from the floppy,
mounted as A: in headless DOSBox, on the sample disk with the answer Y, and must
end, print and change the disk exactly as the host edition does on the same disk.

  check_release.py --exe build/QORVAL.EXE --host build/qorval --version 1.2
                   [--web ADDRESS] [--support ADDRESS]
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(TOP, 'tests', 'harness'))
import disk  # noqa: E402
import dosbox  # noqa: E402
import host  # noqa: E402
import make_release  # noqa: E402

FLOPPY_BYTES = 1440 * 1024
SAMPLE_PATH = 'C:\\DOS;C:\\WINDOWS;C:\\NETSCAPE'   # as the sample's AUTOEXEC.BAT sets it
LISTING_LINE = re.compile(rb'^ *([A-Z0-9]{1,8}\.TTF) ==> (.+\(TrueType\))\r$', re.M)
# The fields of an LSM entry, in their order.
LSM_FIELDS = ('Title', 'Version', 'Entered-date', 'Description', 'Keywords', 'Author',
              'Maintained-by', 'Primary-site', 'Platforms', 'Copying-policy')


def text_form_problems(name, data, columns, most_lines):
    """What is wrong with the form of a DOS text: bytes, line ends, width, length."""
    problems = []
    if not data.endswith(b'\r\n'):
        problems.append('%s does not end with CR LF' % name)
    lines = data.split(b'\r\n')[:-1]
    for number, line in enumerate(lines, 1):
        if b'\r' in line or b'\n' in line:
            problems.append('%s:%d: a line end that is not CR LF' % (name, number))
        if any(b < 0x20 or b == 0x7F for b in line.replace(b'\r', b'').replace(b'\n', b'')):
            problems.append('%s:%d: a control byte' % (name, number))
        if len(line) > columns:
            problems.append('%s:%d: %d columns, at most %d' % (name, number, len(line), columns))
    if most_lines is not None and len(lines) > most_lines:
        problems.append('%s: %d lines, at most %d' % (name, len(lines), most_lines))
    return problems


def tool(*command, env=None):
    done = subprocess.run(command, capture_output=True, env=env)
    return done.returncode, (done.stdout + done.stderr).decode(errors='replace')


def check_archives(zip_file, image, exe, work):
    """The problems of the zip and the floppy image; their files as {name: bytes}."""
    problems = []
    unzipped = os.path.join(work, 'unzipped')
    code, output = tool('unzip', '-q', zip_file, '-d', unzipped)
    if code != 0:
        return ['unzip failed: ' + output], {}
    files = {}
    for base, _, names in os.walk(unzipped):
        for name in names:
            path = os.path.join(base, name)
            with open(path, 'rb') as f:
                files[os.path.relpath(path, unzipped).replace(os.sep, '/')] = f.read()
    if sorted(files) != sorted(make_release.FILES):
        problems.append('the zip holds %s, not %s' % (sorted(files), sorted(make_release.FILES)))
    with open(exe, 'rb') as f:
        if files.get('QORVAL.EXE') != f.read():
            problems.append('the zip\'s QORVAL.EXE is not the one built')

    if os.path.getsize(image) != FLOPPY_BYTES:
        problems.append('the image has %d bytes, not %d' % (os.path.getsize(image), FLOPPY_BYTES))
    with open(image, 'rb') as f:
        boot = f.read(512)
    if boot[54:62] != b'FAT12   ':
        problems.append('the image is not FAT12: %r' % boot[54:62])
    code, output = tool('fsck.fat', '-n', image)
    if code != 0:
        problems.append('fsck.fat -n: ' + output)
    env = dict(os.environ, MTOOLS_SKIP_CHECK='1', MTOOLS_NO_VFAT='1')
    code, listing = tool('mdir', '-/', '-b', '-i', image, '::/', env=env)
    on_floppy = sorted(line.strip()[3:].upper() for line in listing.splitlines()
                       if line.strip() and not line.strip().endswith('/'))
    if code != 0 or on_floppy != sorted(make_release.FILES):
        problems.append('the floppy holds %s, not %s' % (on_floppy, sorted(make_release.FILES)))
    for name in make_release.FILES:
        copied = os.path.join(work, 'from-floppy-' + name.replace('/', '-'))
        code, output = tool('mcopy', '-n', '-i', image, '::/' + name, copied, env=env)
        if code != 0:
            problems.append('mcopy %s: %s' % (name, output))
            continue
        with open(copied, 'rb') as f:
            if f.read() != files.get(name):
                problems.append('%s differs between the floppy and the zip' % name)
    for name, columns, most_lines in make_release.TEXTS.values():
        problems += text_form_problems(name, files.get(name, b''), columns, most_lines)
    return problems, files


def lsm_problems(data, version, day, web, support):
    """What is wrong with the release's LSM entry."""
    lines = data.decode('cp437').split('\r\n')[:-1]
    if not lines or lines[0] != 'Begin3' or lines[-1] != 'End':
        return ['QORVAL.LSM does not run from Begin3 to End: %r' % lines[:1] + lines[-1:]]
    fields, problems = [], []
    values = {}
    for line in lines[1:-1]:
        if line.startswith(' '):          # a value's continuation
            continue
        name, sep, value = line.partition(':')
        if not sep or not value.strip():
            problems.append('QORVAL.LSM: no field in %r' % line)
            continue
        fields.append(name)
        values[name] = value.strip()
    if tuple(fields) != LSM_FIELDS:
        problems.append('QORVAL.LSM has the fields %s, not %s' % (fields, list(LSM_FIELDS)))
    for name, want in (('Version', version), ('Entered-date', day), ('Primary-site', web),
                       ('Maintained-by', support)):
        if values.get(name) != want:
            problems.append('QORVAL.LSM: %s is %r, not %r' % (name, values.get(name), want))
    return problems


def dos_time(epoch):
    """The DOS date and time words of a time (UTC, an even second)."""
    t = time.gmtime(epoch)
    return ((t.tm_year - 1980) << 9 | t.tm_mon << 5 | t.tm_mday,
            t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2)


def floppy_dates(image):
    """(name, date word, time word) of every entry of the floppy's root directory
    and its subdirectories (a 1.44 MB FAT12 volume: root at sector 19, data at 33)."""
    with open(image, 'rb') as f:
        data = f.read()
    found = []

    def walk(offset, count, prefix):
        for n in range(count):
            entry = data[offset + 32 * n:offset + 32 * n + 32]
            if entry[0] == 0:
                break
            if entry[0] == 0xE5 or entry[:1] == b'.':
                continue
            name = entry[:8].decode('cp437').rstrip()
            extension = entry[8:11].decode('cp437').rstrip()
            name = prefix + name + ('.' + extension if extension else '')
            time_word, date_word, cluster = struct.unpack_from('<HHH', entry, 22)
            found.append((name, date_word, time_word))
            if entry[11] & 0x10:
                walk((33 + cluster - 2) * 512, 16, name + '/')
    walk(19 * 512, 224, '')
    return found


def reproducible_problems(exe, version, web, support, first, work):
    """The release made again two seconds later: the same bytes; and the dates of
    every entry of the first, against the release's time."""
    time.sleep(2)
    again = make_release.make_release(exe, version, os.path.join(work, 'again'), web, support)
    problems = []
    for made, remade in zip(first, again):
        with open(made, 'rb') as f, open(remade, 'rb') as g:
            if f.read() != g.read():
                problems.append('%s differs when made again' % os.path.basename(made))
    epoch = make_release.release_time()
    want = time.gmtime(epoch)[:6]
    with zipfile.ZipFile(first[0]) as archive:
        for info in archive.infolist():
            if info.date_time != want:
                problems.append('the zip dates %s %s, not %s' % (info.filename, info.date_time, want))
    day, hour = dos_time(epoch)
    for name, date_word, time_word in floppy_dates(first[1]):
        if (date_word, time_word) != (day, hour):
            problems.append('the floppy dates %s %04X %04X, not %04X %04X'
                            % (name, date_word, time_word, day, hour))
    return problems


def run_from_floppy(exe, qorval, image, work):
    """The problems of QORVAL.EXE run from A: on the sample disk, against the host
    edition's run on the same disk; and the DOS run's console."""
    sample = os.path.join(work, 'sample')
    subprocess.run([os.path.join(TOP, 'scripts', 'sample_disk.sh'), sample], check=True)
    floppy = os.path.join(work, 'A.img')      # DOSBox may write to the disk it mounts
    shutil.copyfile(image, floppy)
    common = dict(cd='C:\\FONTS', path=SAMPLE_PATH, keys=b'Y')
    dos_setup = disk.Setup({'C': disk.Disk(sample), 'A': disk.Disk(image=floppy)},
                           program='A:\\QORVAL.EXE', **common)
    os.makedirs(os.path.join(work, 'dos'))
    os.makedirs(os.path.join(work, 'host'))
    dos = dosbox.run(None, dos_setup, os.path.join(work, 'dos'))
    on_host = host.run(qorval, disk.Setup({'C': disk.Disk(sample)}, **common),
                       os.path.join(work, 'host'))
    problems = []
    if dos.exit_code != 0:
        problems.append('QORVAL.EXE from A: ended with exit code %d' % dos.exit_code)
    if dos.console != on_host.console:
        problems.append('the console differs from the host edition\'s:\n%s\n-- host:\n%s'
                        % (dos.console.decode('cp862'), on_host.console.decode('cp862')))
    after, host_after = dos.drives['C'], on_host.drives['C']
    for path in sorted(set(after) | set(host_after)):
        if after.get(path) != host_after.get(path):
            problems.append('C:\\%s differs from the host edition\'s run' % path)
    installed = [p for p in after if p.startswith('WINDOWS\\WEBFONTS\\')]
    if len(installed) != 13 or 'WINDOWS\\WEBFONTS\\QORVAL.LST' not in after or \
            'FONTS\\WIN.S00' not in after or 'FONTS\\NETSCAPE.S00' not in after:
        problems.append('not the six fonts, their .FOT files, the record and two backups: %s'
                        % sorted(set(after) - set(disk.read_folder(sample))))
    return problems, dos.console


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--exe', required=True, help='QORVAL.EXE as built')
    parser.add_argument('--host', required=True, help='the host edition (qorval)')
    parser.add_argument('--version', required=True)
    parser.add_argument('--web', default='www.qorval.example')
    parser.add_argument('--support', default='support@qorval.example')
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix='qorval-release-check-')
    try:
        zip_file, image = make_release.make_release(args.exe, args.version,
                                                     os.path.join(work, 'dist'),
                                                     args.web, args.support)
        problems, files = check_archives(zip_file, image, args.exe, work)
        day = time.strftime('%Y-%m-%d', time.gmtime(make_release.release_time()))
        problems += lsm_problems(files.get('APPINFO/QORVAL.LSM', b''), args.version, day,
                                 args.web, args.support)
        problems += reproducible_problems(args.exe, args.version, args.web, args.support,
                                          (zip_file, image), work)
        ran, console = run_from_floppy(os.path.abspath(args.exe), os.path.abspath(args.host),
                                       image, work)
        problems += ran
        # The font table of README.TXT: the six lines the program lists, as it lists them.
        readme = files.get('README.TXT', b'')
        listed = LISTING_LINE.findall(console)
        if len(listed) != 6:
            problems.append('the sample run listed %d catalogue fonts, not 6' % len(listed))
        for name, display in listed:
            if not re.search(rb'(?m)^ +' + re.escape(name) + rb' +' + re.escape(display) + rb'\r$',
                             readme):
                problems.append('README.TXT does not list %s as %s' % (name.decode(), display.decode()))
    except (make_release.ReleaseError, disk.HarnessError, subprocess.CalledProcessError) as error:
        problems = ['%s' % error]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for problem in problems:
        print('FAIL ' + problem)
    print('release: %s' % ('%d problems' % len(problems) if problems else 'ok'))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
