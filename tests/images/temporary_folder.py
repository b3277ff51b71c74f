#!/usr/bin/env python3
"""temporary_folder.py: an install on a disk image while the temporary folder that
file contents pass through ($TMPDIR) is missing, not a folder, not writable or
full. The first three are refused before anything: exit 73, one line "cannot use
the temporary folder DIR ($TMPDIR): REASON", nothing on standard output, the
image's bytes as they were. A folder that fills up during the run (a small tmpfs,
from a few KB to the room the run needs) ends it with 0, or with the runtime error
of the call that met it and then that same line and exit 73; either way the volume
is clean, WIN.INI and NETSCAPE.INI are each their old or their new bytes, every
backup is whole, every font in WEBFONTS is whole, and the folder is left empty.

The disks are the typical install with fonts of 36 KB, beside a small WIN.INI (the
folder fills up at a font's copy: its fetch, which mcopy cuts short with "Short
write" and exit 0, or the copy written) and beside a WIN.INI of 70 KB (it fills up
at the first read of WIN.INI or at its backup). The tmpfs cases need root (a
private mount through unshare); they are skipped, with a line that says so,
otherwise.

  temporary_folder.py --host build/qorval
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'harness'))
import image  # noqa: E402
from image_kinds import SECTOR, fill, mbr_disk, mkfs, read_back  # noqa: E402
from tally import Tally  # noqa: E402

DISK = os.path.join(HERE, '..', 'faults', 'disk')  # the typical install, small fonts
OPTIONS = ['--cd', 'C:\\FONTS', '--path', 'C:\\WINDOWS', '--console', 'raw']
OFFSET = 63 * SECTOR

# (what, the sections added to WIN.INI, the sizes of the full folder in KB: from
#  less than one file the run reads to more than the run needs)
DISKS = [
    ('fonts of 36 KB', 0, [4, 24, 40, 56, 72, 1024]),
    ('a WIN.INI of 70 KB', 1500, [16, 64, 96, 128, 192]),
]


def large_disk(folder, sections):
    """The typical install with fonts of 36,768 bytes and `sections` more in WIN.INI."""
    shutil.copytree(DISK, folder)
    bytes_of = random.Random(24)
    for name in os.listdir(os.path.join(folder, 'FONTS')):
        with open(os.path.join(folder, 'FONTS', name), 'wb') as f:
            f.write(bytes(bytes_of.randrange(256) for _ in range(36768)))
    with open(os.path.join(folder, 'WINDOWS', 'WIN.INI'), 'ab') as f:
        for n in range(sections):
            f.write(b'[Printer%04d]\r\nport=LPT1: and a few words more\r\n' % n)
    return folder


def disk_image(folder, work):
    path = os.path.join(work, 'c.img')
    mbr_disk(path, 63 + 16384, [(0x06, 63, 16384)])
    mkfs(path, 63, 16384, '-F', '16', '-s', '1')
    fill(path, OFFSET, folder)
    return path


def with_tmpfs(size_kb, read_only=False):
    """The command prefix that runs a command with $TMPDIR on a tmpfs of its own (a
    private mount), and says on standard error what the command left there."""
    options = 'size=%dk' % size_kb + (',ro' if read_only else '')
    script = ('mount -t tmpfs -o %s tmpfs "$TMPDIR" || exit 99; "$@"; code=$?; '
              'echo "left:$(ls -A "$TMPDIR")" >&2; exit $code' % options)
    return ['unshare', '-m', 'sh', '-c', script, 'sh']


def tmpfs_missing():
    if os.geteuid() != 0:
        return 'needs root for a tmpfs of its own'
    if not shutil.which('unshare'):
        return 'needs unshare'
    return None


def run(qorval, path, temporary, prefix=()):
    return subprocess.run(list(prefix) + [qorval, '--drive', 'C=' + path] + OPTIONS, input=b'Y',
                          capture_output=True, timeout=120, env=dict(os.environ, TMPDIR=temporary))


def refusal_line(temporary, reason):
    return 'qorval: cannot use the temporary folder %s ($TMPDIR): %s' % (temporary, reason)


def check_refused(qorval, folder, work, temporary, reason, prefix=()):
    """A folder that cannot be used at all: refused before the program runs."""
    path = disk_image(folder, work)
    before = open(path, 'rb').read()
    done = run(qorval, path, temporary, prefix)
    lines = [l for l in done.stderr.decode(errors='replace').splitlines() if not l.startswith('left:')]
    problems = []
    if done.returncode != 73 or done.stdout or lines != [refusal_line(temporary, reason)]:
        problems.append('exit %d, stdout %r, stderr %r' % (done.returncode, done.stdout[:80], lines))
    if open(path, 'rb').read() != before:
        problems.append('the image changed')
    return problems


def whole_files(back, old, new):
    """What a run that ended, whatever way, may not leave: a text neither old nor new,
    a backup or a font not whole."""
    problems = []

    def read(*parts):
        name = os.path.join(back, *parts)
        return open(name, 'rb').read() if os.path.exists(name) else None

    for parts in (('WINDOWS', 'WIN.INI'), ('NETSCAPE', 'NETSCAPE.INI')):
        if read(*parts) not in (old[parts], new[parts]):
            problems.append('%s is neither old nor new' % '\\'.join(parts))
    for backup, parts in (('WIN.S00', ('WINDOWS', 'WIN.INI')), ('NETSCAPE.S00', ('NETSCAPE', 'NETSCAPE.INI'))):
        if read('FONTS', backup) not in (None, old[parts]):
            problems.append('FONTS\\%s is not whole' % backup)
    fonts = os.path.join(back, 'WINDOWS', 'WEBFONTS')
    for name in sorted(os.listdir(fonts)) if os.path.isdir(fonts) else []:
        if name.endswith('.TTF') and read('WINDOWS', 'WEBFONTS', name) != read('FONTS', name):
            problems.append('WEBFONTS\\%s is not whole' % name)
    return problems


def check_full(qorval, folder, old, new, size_kb, work):
    path = disk_image(folder, work)
    temporary = os.path.join(work, 'tmp')
    os.makedirs(temporary)
    done = run(qorval, path, temporary, with_tmpfs(size_kb))
    lines = done.stderr.decode(errors='replace').splitlines()
    left = [l for l in lines if l.startswith('left:')]
    lines = [l for l in lines if not l.startswith('left:')]
    problems = []
    if done.returncode == 73:
        last = done.stdout.rstrip(b'\r\n').rpartition(b'\n')[2]
        if lines != [refusal_line(temporary, 'No space left on device')] or \
                not last.startswith(b'Runtime error '):
            problems.append('exit 73 with stderr %r after %r' % (lines, last))
    elif done.returncode != 0 or lines:
        problems.append('exit %d, stderr %r, %r' % (done.returncode, lines, done.stdout[-80:]))
    if left != ['left:']:
        problems.append('the temporary folder holds: %s' % left)
    try:
        image.check_volume(path, OFFSET)
    except image.HarnessError as error:
        problems.append(str(error))
        return problems, done.returncode
    problems += whole_files(read_back(path, OFFSET, work), old, new)
    return problems, done.returncode


def check_unusable(qorval, folder, session, work, tally):
    """The folders that cannot be used at all: missing, a file, read-only."""
    tally.report('$TMPDIR missing', check_refused(
        qorval, folder, work(), os.path.join(session, 'no-such-folder'), 'No such file or directory'))
    a_file = os.path.join(session, 'a-file')
    open(a_file, 'wb').close()
    tally.report('$TMPDIR a file', check_refused(qorval, folder, work(), a_file, 'Not a directory'))
    missing = tmpfs_missing()
    if missing:
        print('skipped: the read-only and the full temporary folders (%s)' % missing)
        return
    unwritable = os.path.join(session, 'read-only')
    os.makedirs(unwritable)
    tally.report('$TMPDIR read-only', check_refused(qorval, folder, work(), unwritable,
                                                    'Read-only file system',
                                                    with_tmpfs(64, read_only=True)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--host', required=True, help='the host edition (build/qorval)')
    args = parser.parse_args()
    qorval = os.path.abspath(args.host)
    session = tempfile.mkdtemp(prefix='qorval-temporary-folder-')
    tally = Tally('temporary folder')

    def work():
        return tempfile.mkdtemp(dir=session)

    try:
        for what, sections, sizes in DISKS:
            folder = large_disk(os.path.join(work(), 'disk'), sections)
            reference = os.path.join(work(), 'reference')
            shutil.copytree(folder, reference)
            done = subprocess.run([qorval, '--drive', 'C=' + reference] + OPTIONS, input=b'Y',
                                  capture_output=True, timeout=60)
            if done.returncode != 0:
                sys.exit('error: the install on a folder fails: %r' % done.stdout[-200:])
            texts = [('WINDOWS', 'WIN.INI'), ('NETSCAPE', 'NETSCAPE.INI')]
            old = {t: open(os.path.join(folder, *t), 'rb').read() for t in texts}
            new = {t: open(os.path.join(reference, *t), 'rb').read() for t in texts}
            if what == DISKS[0][0]:
                check_unusable(qorval, folder, session, work, tally)
            if tmpfs_missing():
                continue
            codes = []
            for size in sizes:
                problems, code = check_full(qorval, folder, old, new, size, work())
                codes.append(code)
                tally.report('%s, $TMPDIR of %d KB: exit %d' % (what, size, code), problems)
            tally.report('%s: the small folders end with 73, the largest with 0' % what,
                         [] if codes[0] == 73 and codes[-1] == 0 else ['exit codes %s' % codes])
    finally:
        shutil.rmtree(session, ignore_errors=True)
    return tally.close()


if __name__ == '__main__':
    sys.exit(main())
