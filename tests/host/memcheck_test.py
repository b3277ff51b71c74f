#!/usr/bin/env python3
"""memcheck_test.py: the host edition under valgrind's memcheck on the sample disk:
an installation, a second run (which finds everything installed), and the
uninstall. No run may read memory it never wrote, or write outside what it owns.

  memcheck_test.py --qorval build/qorval --sample scripts/sample_disk.sh
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from checks import run_checks


def check(qorval, sample_disk):
    if not shutil.which('valgrind'):
        return ['valgrind is not installed (Debian package valgrind)']
    problems = []
    work = tempfile.mkdtemp(prefix='qorval-memcheck-')
    try:
        drive = os.path.join(work, 'C')
        subprocess.run([sample_disk, drive], check=True, capture_output=True)
        command = ['valgrind', '--tool=memcheck', '--error-exitcode=99', '--track-origins=yes',
                   '--quiet', qorval, '--drive', 'C=' + drive, '--cd', 'C:\\FONTS',
                   '--path', 'C:\\WINDOWS', '--console', 'raw']
        for run, extra in (('the installation', []), ('the second run', []), ('the uninstall', ['--uninstall'])):
            done = subprocess.run(command + extra, input=b'Y', capture_output=True, timeout=300)
            if done.returncode != 0:
                problems.append('%s: exit code %d\n%s' % (run, done.returncode,
                                                         done.stderr.decode(errors='replace')[-3000:]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--qorval', required=True, help='the host edition')
    parser.add_argument('--sample', required=True, help='scripts/sample_disk.sh')
    args = parser.parse_args()
    return run_checks([('memcheck of an installation, a second run and the uninstall',
                        lambda: check(os.path.abspath(args.qorval), os.path.abspath(args.sample)))])


if __name__ == '__main__':
    sys.exit(main())
