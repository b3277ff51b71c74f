#!/usr/bin/env python3
"""repeated_runs_test.py: odd WIN.INI files reach a fixed point. The first run
installs; a second and a third run on the same disk change nothing: WIN.INI and
NETSCAPE.INI keep the first run's bytes, and no backup or font file is added.
The same holds for the way back: the uninstall takes WEBFONTS away, and a second
uninstall changes nothing.

  repeated_runs_test.py --qorval build/qorval
"""

import argparse
import os
import subprocess
import sys
import tempfile

from checks import run_checks

FONTS = ('NTEXTMON', 'NTXTPRO', 'ELRONM', 'ELRONP', 'WEHAD', 'WEHM')
NETSCAPE_INI = (b'[Main]\r\nMozilla=Good-3.0\r\n\r\n[INTL]\r\n'
                b'Font0=iso-8859-1,Times New Roman,12,Courier New,10\r\n\r\n'
                b'[Viewers]\r\nTYPE0=audio/wav\r\n')
TAIL = b'[netscape]\r\nini=C:\\NETSCAPE\\NETSCAPE.INI\r\n\r\n[devices]\r\nLPT1=x\r\n'

# (what, WIN.INI)
CASES = [
    ('a comment with "[" in [fonts]',
     b'[fonts]\r\n; added by hand [1996]\r\nArial (TrueType)=ARIAL.FOT\r\n\r\n' + TAIL),
    ('a value with "[" in [fonts]',
     b'[fonts]\r\nArial [Bold] (TrueType)=ARIALBD.FOT\r\n\r\n' + TAIL),
    ('two [fonts] sections',
     b'[fonts]\r\nArial (TrueType)=ARIAL.FOT\r\n\r\n[Desktop]\r\nPattern=(None)\r\n\r\n'
     b'[fonts]\r\nSymbol (TrueType)=SYMBOL.FOT\r\n\r\n' + TAIL),
    ('a lower-case, indented header',
     b'[windows]\r\nload=\r\n\r\n  [FONTS]\r\nArial (TrueType)=ARIAL.FOT\r\n\r\n' + TAIL),
    ('a tab-indented next header',
     b'[fonts]\r\nArial (TrueType)=ARIAL.FOT\r\n\t[FontSubstitutes]\r\nHelv=MS Sans Serif\r\n'
     + TAIL),
    ('LF-only lines',
     (b'[fonts]\r\nArial (TrueType)=ARIAL.FOT\r\n\r\n' + TAIL).replace(b'\r\n', b'\n')),
    ('a Ctrl-Z in the middle',
     b'[fonts]\r\nArial (TrueType)=ARIAL.FOT\r\n\x1a[appended]\r\nx=1\r\n' + TAIL),
    ('no [fonts] section', TAIL),
]


def disk_bytes(root):
    """Every file under `root` with its bytes."""
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, 'rb') as f:
                files[os.path.relpath(path, root)] = f.read()
    return files


def check_case(qorval, win_ini):
    problems = []
    with tempfile.TemporaryDirectory() as root:
        for folder in ('FONTS', 'WINDOWS', 'NETSCAPE'):
            os.makedirs(os.path.join(root, folder))
        for n, base in enumerate(FONTS):
            with open(os.path.join(root, 'FONTS', base + '.TTF'), 'wb') as f:
                f.write(bytes([n + 1]) * (300 + n))
        with open(os.path.join(root, 'WINDOWS', 'WIN.INI'), 'wb') as f:
            f.write(win_ini)
        with open(os.path.join(root, 'NETSCAPE', 'NETSCAPE.INI'), 'wb') as f:
            f.write(NETSCAPE_INI)
        command = [qorval, '--drive', 'C=' + root, '--cd', 'C:\\FONTS',
                   '--path', 'C:\\WINDOWS', '--console', 'raw']
        first = None
        for run in ('run 1', 'run 2', 'run 3', 'uninstall 1', 'uninstall 2'):
            arguments = ['--uninstall'] if run.startswith('uninstall') else []
            done = subprocess.run(command + arguments, input=b'Y', capture_output=True,
                                  timeout=60)
            if done.returncode != 0:
                return ['%s: exit code %d: %r' % (run, done.returncode, done.stdout[-300:])]
            now = disk_bytes(root)
            if run == 'run 1' and now['WINDOWS/WIN.INI'] == win_ini:
                problems.append('the first run left WIN.INI as it was')
            if run == 'uninstall 1' and os.path.isdir(os.path.join(root, 'WINDOWS', 'WEBFONTS')):
                problems.append('the uninstall left WINDOWS/WEBFONTS')
            if run in ('run 1', 'uninstall 1'):
                first = now
                continue
            for name in sorted(set(first) | set(now)):
                if first.get(name) != now.get(name):
                    what = 'added' if name not in first else 'changed'
                    problems.append('%s: %s %s' % (run, name, what))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--qorval', required=True, help='the host edition')
    args = parser.parse_args()
    return run_checks([(what, lambda w=win_ini: check_case(args.qorval, w))
                       for what, win_ini in CASES])


if __name__ == '__main__':
    sys.exit(main())
