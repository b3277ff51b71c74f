#!/usr/bin/env python3
"""disk_errors_test.py: the host edition on a drive folder whose disk fails, each
failure one system call made to fail by strace: the run ends with the DOS error a
DOS program would get (100 disk read error for a read or a look at a directory, 101
disk write error for a write or a commit, 2 for a directory without room for a new
entry, as DOSBox gives it for a full root directory), and the disk is as it was.
A C:\AUTOEXEC.BAT that cannot be read (the PATH the host edition takes from it
when --path is not given) is a runtime error before anything, never a shorter or
missing PATH: the one line "Runtime error NNN at PathFromAutoexec.", a hint on
standard error that names --path, exit code NNN.

  disk_errors_test.py --qorval build/qorval
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from checks import run_checks, snapshot

HERE = os.path.dirname(os.path.abspath(__file__))
DISK = os.path.join(HERE, '..', 'faults', 'disk')  # the typical install
OPTIONS = ['--cd', 'C:\\FONTS', '--path', 'C:\\DOS;C:\\WINDOWS', '--console', 'raw']

# (what, system call, the host path it is made on, which such call, the error, the
# exit code). A call on a folder's path is one on its entries too (strace -P); an
# entry's details are looked at by its own path, where they are first needed.
CASES = [
    ('EIO reading WIN.INI', 'read', 'WINDOWS/WIN.INI', 1, 'EIO', 100),
    ('EIO writing the backup', 'write', 'FONTS/QORVAL.$$$', 1, 'EIO', 101),
    ('EIO committing the backup', 'fsync', 'FONTS/QORVAL.$$$', 1, 'EIO', 101),
    ('EIO looking at an entry of C:\\WINDOWS', 'newfstatat', 'WINDOWS/WIN.INI', 1, 'EIO', 100),
    ('no room for the backup in C:\\FONTS', 'openat', 'FONTS/QORVAL.$$$', 1, 'ENOSPC', 2),
    # The search of the fonts fails as a whole, never a shorter listing.
    ('EIO looking at an entry of C:\\FONTS', 'newfstatat', 'FONTS/ELRONM.TTF', 1, 'EIO', 100),
]


# (what, system call, which such call on C:\AUTOEXEC.BAT, the error, the file's
#  bytes, the exit code). The file's first 32 KB come in one read.
AUTOEXEC = b'@ECHO OFF\r\nPATH C:\\DOS;C:\\WINDOWS\r\n'
LONG_AUTOEXEC = AUTOEXEC + b'REM a line of an AUTOEXEC.BAT that runs on and on\r\n' * 800 + \
    b'PATH C:\\DOS\r\n'
AUTOEXEC_CASES = [
    ('EACCES opening C:\\AUTOEXEC.BAT', 'openat', 1, 'EACCES', AUTOEXEC, 5),
    ('EIO reading C:\\AUTOEXEC.BAT', 'read', 1, 'EIO', AUTOEXEC, 100),
    ('EIO half way through C:\\AUTOEXEC.BAT', 'read', 2, 'EIO', LONG_AUTOEXEC, 100),
]


def faulted(qorval, drive, path, call, when, error, options=OPTIONS):
    """The run on `drive` with the `when`-th `call` on the host path `path` failing
    with `error`."""
    return subprocess.run(
        ['strace', '-qq', '-o', '/dev/null', '-P', path, '-e', 'trace=' + call,
         '-e', 'inject=%s:error=%s:when=%d' % (call, error, when),
         qorval, '--drive', 'C=' + drive] + options,
        input=b'Y', capture_output=True, timeout=60)


def check(qorval, case):
    what, call, path, when, error, code = case
    work = tempfile.mkdtemp(prefix='qorval-disk-errors-')
    try:
        drive = os.path.join(work, 'C')
        shutil.copytree(DISK, drive)
        before = snapshot(drive)
        done = faulted(qorval, drive, os.path.join(drive, path), call, when, error)
        problems = []
        last = done.stdout.rstrip(b'\r\n').rpartition(b'\n')[2]
        if done.returncode != code:
            problems.append('exit %d, want %d; last line %r' % (done.returncode, code, last))
        if code > 1 and not last.startswith(b'Runtime error %03d at ' % code):
            problems.append('the last line is %r' % last)
        if snapshot(drive) != before:
            problems.append('the disk changed')
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_autoexec(qorval, case):
    what, call, when, error, text, code = case
    work = tempfile.mkdtemp(prefix='qorval-disk-errors-')
    try:
        drive = os.path.join(work, 'C')
        shutil.copytree(DISK, drive)
        autoexec = os.path.join(drive, 'AUTOEXEC.BAT')
        with open(autoexec, 'wb') as f:
            f.write(text)
        before = snapshot(drive)
        done = faulted(qorval, drive, autoexec, call, when, error, ['--cd', 'C:\\FONTS', '--console', 'raw'])
        problems = []
        want = b'Runtime error %03d at PathFromAutoexec.\r\n' % code
        if done.returncode != code or done.stdout != want or b'--path' not in done.stderr:
            problems.append('exit %d, stdout %r, stderr %r' % (done.returncode, done.stdout[-80:],
                                                               done.stderr))
        if snapshot(drive) != before:
            problems.append('the disk changed')
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--qorval', required=True)
    args = parser.parse_args()
    if not shutil.which('strace'):
        sys.exit('error: disk_errors_test.py needs strace (apt-get install strace)')
    qorval = os.path.abspath(args.qorval)
    return run_checks([(case[0], lambda case=case: check(qorval, case)) for case in CASES] +
                      [(case[0], lambda case=case: check_autoexec(qorval, case))
                       for case in AUTOEXEC_CASES])


if __name__ == '__main__':
    sys.exit(main())
