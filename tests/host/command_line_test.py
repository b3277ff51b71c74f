#!/usr/bin/env python3
"""command_line_test.py: the host edition as a Linux tool: -h and --help, usage
errors (one line, the pointer to --help, exit code 64), --drive errors that say
which half is wrong, a folder or --cd that is not there (66) and a file that is no
image (65), one line and no pointer to --help, one folder under two letters (64),
the forms --cd accepts, the hints on standard error (no WIN.INI on the PATH, files
without a DOS name), and `cmake --install`.

  command_line_test.py --qorval build/qorval [--build build]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

from checks import run_checks

TRY = "Try 'qorval --help' for more information.\n"
LISTING = re.compile(rb'C:\\FONTS\\\*\.ttf :')


def disk(root, autoexec=None, win_ini=False, fonts=()):
    """A C: drive: C:\\FONTS with `fonts`, C:\\AUTOEXEC.BAT, C:\\WINDOWS\\WIN.INI."""
    os.makedirs(os.path.join(root, 'FONTS'))
    os.makedirs(os.path.join(root, 'WINDOWS'))
    for name in fonts:
        open(os.path.join(root, 'FONTS', name), 'wb').close()
    if autoexec is not None:
        with open(os.path.join(root, 'AUTOEXEC.BAT'), 'w') as f:
            f.write(autoexec)
    if win_ini:
        with open(os.path.join(root, 'WINDOWS', 'WIN.INI'), 'w') as f:
            f.write('[fonts]\r\n')
    return root


# (what, disk set-up, arguments after --drive C=DISK ({root} is its folder), exit
#  code or None for any, standard error: exact text or a compiled pattern, standard
#  output pattern or None for none)
CASES = [
    ('-h', {}, ['-h'], 0, '', re.compile(rb'^usage: qorval .*--drive L=DIR', re.S)),
    ('--help', {}, ['--help'], 0, '', re.compile(rb'^usage: qorval ', re.S)),
    ('unknown option', {}, ['--bogus'], 64, "qorval: unknown option '--bogus'\n" + TRY, None),
    ('value missing', {}, ['--cd'], 64, 'qorval: --cd wants a value\n' + TRY, None),
    ('bad version', {}, ['--dos-version', 'six'], 64,
     "qorval: --dos-version wants X.Y, e.g. 6.22, not 'six'\n" + TRY, None),
    ('drive: no letter', {}, ['--drive', '1=/tmp'], 64,
     "qorval: --drive 1=/tmp: '1' is not a drive letter (A to Z)\n" + TRY, None),
    ('drive: no such folder', {}, ['--drive', 'D=/no/such/folder'], 66,
     'qorval: --drive D=/no/such/folder: no such folder: /no/such/folder '
     '(No such file or directory)\n', None),
    ('drive: a file', {'autoexec': ''}, ['--drive', 'D={root}/AUTOEXEC.BAT'], 65,
     'qorval: --drive D={root}/AUTOEXEC.BAT: not a folder, nor a disk image (too short)\n', None),
    ('drive: no =', {}, ['--drive', 'C'], 64,
     "qorval: --drive wants L=DIR (a drive letter, '=', a folder), not 'C'\n" + TRY, None),
    ('drive: one folder under two letters', {}, ['--drive', 'D={root}/'], 64,
     'qorval: --drive C={root} and --drive D={root}/ are one volume: map it under one drive '
     'letter\n' + TRY, None),
    ('cd: no such directory', {}, ['--cd', 'C:\\NOPE'], 66,
     'qorval: --cd C:\\NOPE: no such DOS directory\n', None),
    ('cd: a file', {'fonts': ['NTEXTMON.TTF']}, ['--cd', 'FONTS\\NTEXTMON.TTF'], 66,
     'qorval: --cd FONTS\\NTEXTMON.TTF: no such DOS directory\n', None),
    ('cd: full path', {'win_ini': True}, ['--cd', 'C:\\FONTS', '--path', 'C:\\WINDOWS'], None, '',
     LISTING),
    ('cd: trailing backslash', {'win_ini': True},
     ['--cd', 'C:\\FONTS\\', '--path', 'C:\\WINDOWS'], None, '', LISTING),
    ('cd: no drive', {'win_ini': True}, ['--cd', 'FONTS', '--path', 'C:\\WINDOWS'], None, '',
     LISTING),
    ('cd: no drive, from the root, lower case', {'win_ini': True},
     ['--cd', '\\fonts\\', '--path', 'C:\\WINDOWS'], None, '', LISTING),
    ('WIN.INI hint: PATH from AUTOEXEC.BAT', {'autoexec': 'PATH C:\\DOS;C:\\WIN\r\n'},
     ['--cd', 'FONTS'], None,
     'qorval: WIN.INI is not in the current directory nor on the DOS PATH '
     '("C:\\DOS;C:\\WIN", from C:\\AUTOEXEC.BAT); name its folder with --path, '
     "e.g. --path 'C:\\WINDOWS'\n", LISTING),
    ('WIN.INI hint: PATH unset', {}, ['--cd', 'FONTS'], None,
     'qorval: WIN.INI is not in the current directory nor on the DOS PATH (not set); '
     "name its folder with --path, e.g. --path 'C:\\WINDOWS'\n", LISTING),
    ('no hint: WIN.INI on the PATH of AUTOEXEC.BAT',
     {'autoexec': 'SET PATH=C:\\WINDOWS\r\n', 'win_ini': True}, ['--cd', 'FONTS'], None, '',
     LISTING),
    ('WIN.INI hint: the PATH given with --path', {}, ['--cd', 'FONTS', '--path', 'C:\\DOS'], None,
     'qorval: WIN.INI is not in the current directory nor on the DOS PATH '
     '("C:\\DOS", from --path); name its folder with --path, '
     "e.g. --path 'C:\\WINDOWS'\n", LISTING),
    ('names no DOS can see, once each',
     {'win_ini': True, 'fonts': ['NTEXTMON.TTF', 'My Font.ttf', 'LONGNAME12.TTF', '.hidden']},
     ['--cd', 'FONTS', '--path', 'C:\\WINDOWS'], None,
     re.compile(r'^qorval: not seen by DOS \(not an 8\.3 name\): \S+/FONTS/LONGNAME12\.TTF\n'
                r'qorval: not seen by DOS \(not an 8\.3 name\): \S+/FONTS/My Font\.ttf\n$'),
     LISTING),
]


def check(qorval, work, case):
    what, setup, args, code, stderr, stdout = case
    root = disk(os.path.join(work, re.sub(r'\W+', '-', what)), **setup)
    args = [a.replace('{root}', root) for a in args]
    if isinstance(stderr, str):
        stderr = stderr.replace('{root}', root)
    done = subprocess.run([qorval, '--drive', 'C=' + root, '--console', 'raw'] + args,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    problems = []
    if code is not None and done.returncode != code:
        problems.append('exit code %d, not %d' % (done.returncode, code))
    # The host edition's own lines; the program's words (CR LF lines) are the
    # scenarios' to check.
    err = ''.join(line for line in done.stderr.decode().splitlines(True)
                  if not line.endswith('\r\n'))
    if isinstance(stderr, str) and err != stderr:
        problems.append('stderr %r, not %r' % (err, stderr))
    if not isinstance(stderr, str) and not stderr.search(err):
        problems.append('stderr %r does not match %r' % (err, stderr.pattern))
    if stdout is not None and not stdout.search(done.stdout):
        problems.append('stdout does not match %r: %r' % (stdout.pattern, done.stdout[:300]))
    if stdout is None and done.stdout:
        problems.append('stdout not empty: %r' % done.stdout[:300])
    return problems


def check_install(build, work):
    """cmake --install puts the program and its man page under the prefix."""
    prefix = os.path.join(work, 'prefix')
    done = subprocess.run(['cmake', '--install', build, '--prefix', prefix],
                          capture_output=True, text=True)
    if done.returncode:
        return ['cmake --install failed: ' + done.stdout + done.stderr]
    problems = []
    program = os.path.join(prefix, 'bin', 'qorval')
    page = os.path.join(prefix, 'share', 'man', 'man1', 'qorval.1')
    if not os.access(program, os.X_OK):
        problems.append('no %s' % program)
    elif not subprocess.run([program, '--version'], capture_output=True).stdout.startswith(b'qorval '):
        problems.append('the installed qorval does not run')
    if not os.path.isfile(page):
        return problems + ['no %s' % page]
    # The page formats without a warning and names every option of --help.
    done = subprocess.run(['groff', '-man', '-Tutf8', '-ww', '-z', page],
                          capture_output=True, text=True)
    if done.stderr:
        problems.append('groff warns: ' + done.stderr)
    text = open(page).read()
    usage = subprocess.run([program, '--help'], capture_output=True, text=True).stdout
    for option in sorted(set(re.findall(r'--[a-z-]+', usage))):
        if option.replace('-', '\\-') not in text:
            problems.append('the man page does not name %s' % option)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--qorval', required=True)
    parser.add_argument('--build', help='the build folder, to check cmake --install')
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix='qorval-cli-') as work:
        checks = [(c[0], lambda c=c: check(args.qorval, work, c)) for c in CASES]
        if args.build:
            checks.append(('cmake --install', lambda: check_install(args.build, work)))
        return run_checks(checks)


if __name__ == '__main__':
    sys.exit(main())
