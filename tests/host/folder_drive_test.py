#!/usr/bin/env python3
"""folder_drive_test.py: the host edition on drive folders whose host names and
owners DOS knows nothing of.

- Two host names DOS would see as one (they differ only in case): a run that uses
  that name is refused before any change, exit 65, with a line on standard error
  that names both; twins in a folder the run does not use change nothing.
- A name whose text is 80 characters or more (an ini= path with a long component):
  every call finds it as DOS does, so the run prints what QORVAL.EXE prints in
  DOSBox for it, byte for byte, with the same exit code.
- A replaced WIN.INI and NETSCAPE.INI keep their owner, group and mode, through an
  install and an uninstall; where the system refuses to give the new file the old
  owner (a user who is not root, another user's file), the run ends at ReplaceFile
  with runtime error 005 and WIN.INI as it was.
- A file this user may not write (another user's, for a user who is not root) is
  read-only, as a file without the owner's write bit is: the run ends as it ends on
  such a file.

The owner cases need root (to make another user's files, and to run as nobody);
they are skipped, with a line that says so, otherwise. The long names need DOSBox.

  folder_drive_test.py --qorval build/qorval --dos build/QORVAL.EXE
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from checks import run_checks, snapshot

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'harness'))
import dosbox  # noqa: E402
import host  # noqa: E402
from disk import Disk, Setup  # noqa: E402

DISK = os.path.join(HERE, '..', 'faults', 'disk')  # the typical install
OPTIONS = ['--cd', 'C:\\FONTS', '--path', 'C:\\WINDOWS', '--console', 'raw']
NOBODY = ['setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups']


def install(qorval, drive, keys=b'Y', prefix=(), extra=()):
    return subprocess.run(list(prefix) + [qorval, '--drive', 'C=' + drive] + OPTIONS + list(extra),
                          input=keys, capture_output=True, timeout=60)


# ---- Case twins -----------------------------------------------------------------------

# (what, the host entry copied, its twin's name, whether the run is refused)
TWINS = [
    ('WIN.INI and win.ini', 'WINDOWS/WIN.INI', 'WINDOWS/win.ini', True),
    ('a font and its lower-case twin', 'FONTS/WEHAD.TTF', 'FONTS/wehad.ttf', True),
    ('the folders WINDOWS and Windows', 'WINDOWS', 'Windows', True),
    ('NETSCAPE.INI and netscape.ini', 'NETSCAPE/NETSCAPE.INI', 'NETSCAPE/Netscape.ini', True),
    ('twins in a folder the run does not use', 'NOTES/README.TXT', 'NOTES/readme.txt', False),
]


def check_twins(qorval, work, entry, twin, refused):
    drive = os.path.join(work, 'C')
    shutil.copytree(DISK, drive)
    os.makedirs(os.path.join(drive, 'NOTES'))
    with open(os.path.join(drive, 'NOTES', 'README.TXT'), 'wb') as f:
        f.write(b'notes\r\n')
    source, copy = os.path.join(drive, entry), os.path.join(drive, twin)
    (shutil.copytree if os.path.isdir(source) else shutil.copyfile)(source, copy)
    before = snapshot(drive)
    done = install(qorval, drive)
    err = done.stderr.decode(errors='replace')
    problems = []
    if not refused:
        if done.returncode != 0 or err:
            problems.append('exit %d, %r' % (done.returncode, err))
        return problems
    names = sorted([source, copy])
    line = 'qorval: two host entries are one DOS name, %s: %s and %s (rename or remove one of them)\n' \
        % (os.path.basename(entry).upper(), names[0], names[1])
    if done.returncode != 65 or err != line:
        problems.append('exit %d, stderr %r; want 65 and %r' % (done.returncode, err, line))
    if snapshot(drive) != before:
        problems.append('the drive changed')
    return problems


# ---- Long names -----------------------------------------------------------------------

def long_ini_path(length):
    """An ini= path of `length` characters after its drive, whose last component is
    NETSCAPE.INI with A's after the 8 characters of its name."""
    return b'C:\\NETSCAPE\\NETSCAPE' + b'A' * (length - len('\\NETSCAPE\\NETSCAPE.INI')) + b'.INI'


def check_long_name(qorval, exe, work, length):
    """The run on a folder and QORVAL.EXE in DOSBox on the same disk print the same."""
    folder = os.path.join(work, 'disk')
    shutil.copytree(DISK, folder)
    win_ini = os.path.join(folder, 'WINDOWS', 'WIN.INI')
    with open(win_ini, 'rb') as f:
        text = f.read().replace(b'ini=C:\\NETSCAPE\\NETSCAPE.INI', b'ini=' + long_ini_path(length))
    with open(win_ini, 'wb') as f:
        f.write(text)
    setup = Setup(drives={'C': Disk(folder)}, cd='C:\\FONTS', path='C:\\WINDOWS', keys=b'N')
    runs = []
    for edition, binary in ((dosbox, exe), (host, qorval)):
        place = os.path.join(work, edition.__name__)
        os.makedirs(place)
        runs.append(edition.run(binary, setup, place))
    on_dos, on_host = runs
    if (on_host.console, on_host.exit_code) != (on_dos.console, on_dos.exit_code):
        found = [l for l in on_host.console.split(b'\r\n') if b'NETSCAPE.INI file name' in l]
        return ['the host: exit %d, %r; DOSBox: exit %d' % (on_host.exit_code, found, on_dos.exit_code)]
    return []


# ---- Owners ---------------------------------------------------------------------------

def owner_of(path):
    st = os.stat(path)
    return st.st_uid, st.st_gid, st.st_mode & 0o7777


def check_kept_owner(qorval, work):
    """Another owner, group and mode on each INI file: kept by the install and by the
    uninstall."""
    drive = os.path.join(work, 'C')
    shutil.copytree(DISK, drive)
    wanted = {'WINDOWS/WIN.INI': (1234, 2345, 0o660), 'NETSCAPE/NETSCAPE.INI': (4321, 2345, 0o604)}
    for name, (uid, gid, mode) in wanted.items():
        os.chown(os.path.join(drive, name), uid, gid)
        os.chmod(os.path.join(drive, name), mode)
    problems = []
    for what, extra in (('the install', ()), ('the uninstall', ('--uninstall',))):
        done = install(qorval, drive, extra=extra)
        if done.returncode != 0:
            problems.append('%s: exit %d, %r' % (what, done.returncode, done.stdout[-100:]))
        for name, owner in wanted.items():
            if owner_of(os.path.join(drive, name)) != owner:
                problems.append('%s: %s is %r, not %r' % (what, name, owner_of(os.path.join(drive, name)), owner))
    return problems


def nobody_drive(work):
    """The typical install on a drive that nobody owns, but WIN.INI, which is root's."""
    os.makedirs(work, exist_ok=True)
    os.chmod(work, 0o755)
    drive = os.path.join(work, 'C')
    shutil.copytree(DISK, drive)
    for base, dirs, files in os.walk(drive):
        for name in dirs + files:
            os.chown(os.path.join(base, name), 65534, 65534)
    os.chown(drive, 65534, 65534)
    os.chown(os.path.join(drive, 'WINDOWS', 'WIN.INI'), 0, 65534)
    return drive


def check_owner_refused(qorval, work):
    """nobody may write WIN.INI through its group, but may not give a new file root as
    its owner: the replace is refused and WIN.INI stays as it is."""
    drive = nobody_drive(work)
    win_ini = os.path.join(drive, 'WINDOWS', 'WIN.INI')
    os.chmod(win_ini, 0o664)
    before = open(win_ini, 'rb').read()
    done = install(qorval, drive, prefix=NOBODY)
    last = done.stdout.rstrip(b'\r\n').rpartition(b'\n')[2]
    problems = []
    if done.returncode != 5 or not last.endswith(b'Runtime error 005 at ReplaceFile.'):
        problems.append('exit %d, last line %r' % (done.returncode, last))
    if open(win_ini, 'rb').read() != before or owner_of(win_ini) != (0, 65534, 0o664):
        problems.append('WIN.INI changed')
    return problems


def check_not_writable(qorval, work):
    """WIN.INI root's and 0644, the run as nobody: it ends as the run as root ends on a
    WIN.INI without the owner's write bit."""
    drive = nobody_drive(os.path.join(work, 'nobody'))
    os.chmod(os.path.join(drive, 'WINDOWS', 'WIN.INI'), 0o644)
    as_nobody = install(qorval, drive, prefix=NOBODY)
    reference = os.path.join(work, 'root', 'C')
    shutil.copytree(DISK, reference)
    os.chmod(os.path.join(reference, 'WINDOWS', 'WIN.INI'), 0o444)
    as_root = install(qorval, reference)
    problems = []
    if (as_nobody.returncode, as_nobody.stdout) != (as_root.returncode, as_root.stdout):
        problems.append('as nobody: exit %d, %r; as root on 0444: exit %d, %r'
                        % (as_nobody.returncode, as_nobody.stdout[-60:], as_root.returncode,
                           as_root.stdout[-60:]))
    if open(os.path.join(drive, 'WINDOWS', 'WIN.INI'), 'rb').read() != \
            open(os.path.join(DISK, 'WINDOWS', 'WIN.INI'), 'rb').read():
        problems.append('WIN.INI changed')
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--qorval', required=True)
    parser.add_argument('--dos', required=True, help='QORVAL.EXE')
    args = parser.parse_args()
    qorval, exe = os.path.abspath(args.qorval), os.path.abspath(args.dos)
    session = tempfile.mkdtemp(prefix='qorval-folder-drive-')
    os.chmod(session, 0o755)  # for the runs as nobody

    def work():
        folder = tempfile.mkdtemp(dir=session)
        os.chmod(folder, 0o755)
        return folder

    checks = [('twins: ' + what, lambda c=(entry, twin, refused): check_twins(qorval, work(), *c))
              for what, entry, twin, refused in TWINS]
    checks += [('an ini= path of %d characters, as in DOSBox' % n,
                lambda n=n: check_long_name(qorval, exe, work(), n)) for n in (77, 79, 80, 90)]
    if os.geteuid() == 0 and shutil.which('setpriv'):
        checks += [('owner, group and mode kept', lambda: check_kept_owner(qorval, work())),
                   ('another owner that cannot be kept', lambda: check_owner_refused(qorval, work())),
                   ('a file this user may not write', lambda: check_not_writable(qorval, work()))]
    else:
        print('skipped: the owner cases (they need root and setpriv)')
    try:
        return run_checks(checks)
    finally:
        shutil.rmtree(session, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
