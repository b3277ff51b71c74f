#!/usr/bin/env python3
"""console_utf8_test.py: the host edition's UTF-8 console. Every Hebrew line the
program prints (listing header, "no matching file", rename box, the two closing
lines) must read in the order it was written (visual order) through the BiDi
algorithm (Debian's fribidi, as a BiDi terminal shows it), both in a left-to-right
line and with the line's direction taken from its first strong letter, and plainly,
with the marks removed (as a terminal without BiDi shows it); lines end in LF; the
form is chosen by the locale when no --console is given.

  console_utf8_test.py --qorval build/qorval
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

from checks import run_checks

LRM, LRO, PDF = '\u200e', '\u202d', '\u202c'
HEBREW = '[\u05d0-\u05ea]'

# Disks that between them print every Hebrew line: (what, program name, Hebrew
# lines expected). An empty C:\FONTS gives the listing header, "no matching file"
# and the closing lines; a wrong program name the rename box.
CASES = [
    ('empty fonts directory', 'QORVAL.EXE', 4),
    ('rename box', 'HEB.EXE', 2),
]


def run(qorval, drive, program, console, env=None):
    args = [qorval, '--drive', 'C=' + drive, '--cd', 'C:\\FONTS', '--path', '',
            '--program', program]
    if console:
        args += ['--console', console]
    done = subprocess.run(args, capture_output=True, timeout=30, stdin=subprocess.DEVNULL,
                          env=env if env is not None else dict(os.environ))
    # The one line a run without WIN.INI writes there is its hint.
    if done.stderr and not done.stderr.startswith(b'qorval: WIN.INI is not in the current'):
        raise AssertionError('stderr: %r' % done.stderr)
    return done.stdout


def through_bidi(lines, direction):
    """The lines as the BiDi algorithm displays them: `ltr` in a left-to-right
    terminal line, `auto` in a line whose direction its first strong letter sets
    (an RTL line is padded to the right edge, as such a terminal draws it)."""
    done = subprocess.run(['fribidi', '--nobreak', '--clean'] +
                          (['--ltr', '--nopad'] if direction == 'ltr' else []),
                          input='\n'.join(lines) + '\n', capture_output=True, text=True,
                          check=True)
    return done.stdout.split('\n')[:len(lines)]


def check_case(qorval, work, what, program, hebrew_lines):
    drive = os.path.join(work, what.replace(' ', '-'))
    os.makedirs(os.path.join(drive, 'FONTS'))
    raw = run(qorval, drive, program, 'raw')
    utf8 = run(qorval, drive, program, 'utf8')
    problems = []
    if b'\r' in utf8:
        problems.append('a CR in the UTF-8 form')
    visual = raw.decode('cp862').split('\r\n')
    shown = utf8.decode('utf-8').split('\n')
    if len(visual) != len(shown):
        return problems + ['%d raw lines, %d UTF-8 lines' % (len(visual), len(shown))]
    hebrew = [(v, s) for v, s in zip(visual, shown) if re.search(HEBREW, v)]
    if len(hebrew) != hebrew_lines:
        problems.append('%d Hebrew lines, not %d' % (len(hebrew), hebrew_lines))
    for v, s in zip(visual, shown):
        if s.replace(LRM, '').replace(LRO, '').replace(PDF, '') != v:
            problems.append('plain reading %r is not %r' % (s, v))
        # LRO and PDF stand around each run of Hebrew letters, LRM at the start of
        # each line that holds one, and nowhere else.
        marked = re.search(HEBREW, v) is not None
        if re.sub(LRO + HEBREW + '+' + PDF, '', s) != (LRM if marked else '') + re.sub(HEBREW + '+', '', v):
            problems.append('marks not around each Hebrew run and at the line start: %r' % s)
    # A closing line begins with a Hebrew word: without LRM, its direction taken
    # from its first strong letter, it would be a right-to-left line.
    for direction in ('ltr', 'auto'):
        for (v, _), b in zip(hebrew, through_bidi([s for _, s in hebrew], direction)):
            if b != v:
                problems.append('through BiDi (%s) %r is not %r' % (direction, b, v))
    # The marks must be what keeps the order.
    for (v, _), b in zip(hebrew, through_bidi([v for v, _ in hebrew], 'ltr')):
        if b == v:
            problems.append('without marks BiDi keeps the order of %r: the line shows nothing' % v)
    return problems


def check_default(qorval, work):
    """No --console: UTF-8 when the locale's character set is, raw otherwise."""
    drive = os.path.join(work, 'default')
    os.makedirs(os.path.join(drive, 'FONTS'))
    forms = {c: run(qorval, drive, 'QORVAL.EXE', c) for c in ('raw', 'utf8')}
    base = {k: v for k, v in os.environ.items() if not k.startswith('LC_') and k != 'LANG'}
    problems = []
    for env, form in [({'LC_ALL': 'C.UTF-8'}, 'utf8'), ({'LANG': 'C.UTF-8'}, 'utf8'),
                      ({'LC_CTYPE': 'C.UTF-8'}, 'utf8'), ({'LC_ALL': 'C'}, 'raw'),
                      ({}, 'raw'), ({'LANG': 'C.UTF-8', 'LC_ALL': 'POSIX'}, 'raw')]:
        if run(qorval, drive, 'QORVAL.EXE', None, dict(base, **env)) != forms[form]:
            problems.append('with %s the form is not %s' % (env, form))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--qorval', required=True)
    args = parser.parse_args()
    if not shutil.which('fribidi'):
        sys.exit('fribidi is missing: apt-get install libfribidi-bin')
    with tempfile.TemporaryDirectory(prefix='qorval-utf8-') as work:
        checks = [(c[0], lambda c=c: check_case(args.qorval, work, *c)) for c in CASES]
        checks.append(('default form by locale', lambda: check_default(args.qorval, work)))
        return run_checks(checks)


if __name__ == '__main__':
    sys.exit(main())
