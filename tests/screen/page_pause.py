#!/usr/bin/env python3
"""page_pause.py: QORVAL.EXE's page pause on DOS's own screen. In headless DOSBox
the program reads its keys from the keyboard and writes on the screen (both the
console, so it pauses a full page); the keys are put into the BIOS keyboard buffer
beforehand (KEYS.COM) and the text screen is read back after the run (SCREEN.COM,
both from keys_and_screen.S). On the sample disk, whose plan is longer than a
25-line screen:

- "yn": the y is taken by "-- more --", so the n answers the question: nothing is
  changed, the screen's last lines are the question answered n, "Nothing was
  changed." and the closing lines;
- Ctrl-C at the pause: the run ends with nothing changed, and the screen holds the
  program's first 24 lines but the two that the last two line ends scrolled away,
  "-- more --" on the row after them and "Nothing was changed." below.

The program's lines come from the host edition's run of the same disk (its console
and its words on standard error, as they reach a screen).

  page_pause.py --dos build/QORVAL.EXE --host build/qorval
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, os.path.join(TOP, 'tests', 'harness'))
import dosbox  # noqa: E402
import host  # noqa: E402
from disk import Disk, Setup  # noqa: E402

ROWS, COLUMNS = 25, 80
PATH = 'C:\\DOS;C:\\WINDOWS;C:\\NETSCAPE'
MORE, NOTHING = '-- more --', 'Nothing was changed.'


def screen_rows(dump):
    """The 25 rows of a text screen (character and attribute bytes), as CP862 text
    without the spaces at their ends."""
    chars = dump[0::2]
    return [chars[r * COLUMNS:(r + 1) * COLUMNS].decode('cp862').rstrip() for r in range(ROWS)]


def host_lines(qorval, sample, keys, work):
    """The lines the host edition puts on a screen for the same disk and keys."""
    drive = os.path.join(work, 'host')
    host.build_folder(drive, sample)
    with open(os.path.join(drive, 'FONTS', 'QORVAL.EXE'), 'wb') as f:
        f.write(host.PROGRAM_PLACEHOLDER)
    setup = Setup(drives={}, cd='C:\\FONTS', path=PATH, keys=keys)
    done = host.run_edition(qorval, {'C': drive}, setup, screen=True)
    shutil.rmtree(drive)
    return done.stdout.decode('cp862').split('\r\n')


def run_session(exe, sample, work):
    """Both runs in one DOSBox session; returns the two screens and the disk after."""
    image = os.path.join(work, 'C.img')
    dosbox.build_image(image, sample)
    dosbox.copy_onto_image(image, exe, 'FONTS\\QORVAL.EXE')
    control = os.path.join(work, 'control')
    os.makedirs(control)
    for name in ('KEYS.COM', 'SCREEN.COM'):
        dosbox.assemble_com(os.path.join(HERE, 'keys_and_screen.S'), os.path.join(control, name))
    batch = ['@echo off', 'ver set 6 22', 'SET PATH=' + PATH, 'C:', 'cd \\FONTS']
    for n, keys in enumerate(('yn', '^')):
        batch += ['CLS', 'Y:\\KEYS.COM ' + keys, 'QORVAL', 'Y:\\SCREEN.COM',
                  'COPY Y:\\SCREEN.BIN Y:\\SCREEN%d.BIN > NUL' % n]
    with open(os.path.join(control, 'RUN.BAT'), 'wb') as f:
        f.write(('\r\n'.join(batch + ['exit']) + '\r\n').encode('ascii'))
    cylinders = os.path.getsize(image) // (dosbox.SECTOR * dosbox.SECTORS_PER_TRACK * dosbox.HEADS)
    dosbox.run_headless(['imgmount c "%s" -size %d,%d,%d,%d -t hdd -fs fat'
                         % (image, dosbox.SECTOR, dosbox.SECTORS_PER_TRACK, dosbox.HEADS, cylinders),
                         'mount y "%s"' % control, 'Y:\\RUN.BAT'], work, 60)
    screens = []
    for n in range(2):
        with open(os.path.join(control, 'SCREEN%d.BIN' % n), 'rb') as f:
            screens.append(screen_rows(f.read()))
    return screens, dosbox.read_tree(image, ['FONTS\\QORVAL.EXE'])


def check(exe, qorval):
    work = tempfile.mkdtemp(prefix='qorval-page-pause-')
    try:
        sample = os.path.join(work, 'sample')
        subprocess.run([os.path.join(TOP, 'scripts', 'sample_disk.sh'), sample], check=True)
        before = dosbox.read_folder(sample)
        (answered, stopped), after = run_session(exe, sample, work)
        problems = []
        if after != before:
            problems.append('the disk changed: %s' % sorted(p for p in set(after) | set(before)
                                                            if after.get(p) != before.get(p)))
        # "yn": the n at the question, then the closing lines, as the host edition
        # writes them for the answer n.
        lines = host_lines(qorval, sample, b'n', work)
        ending = [line.rstrip() for line in lines[-6:-1]]
        while answered and not answered[-1]:
            answered = answered[:-1]
        shown = answered[-len(ending):]
        if shown != ending or not ending[0].endswith('(Y/N) ?  n') or NOTHING not in ending:
            problems.append('after "yn" the screen ends with %r, not %r' % (shown, ending))
        # Ctrl-C at the pause: the page, "-- more --" after its 24th line.
        page = [line.rstrip() for line in lines[:24]]
        want = page[2:] + [MORE, NOTHING, '']
        if stopped != want:
            problems.append('after Ctrl-C at the pause the screen is\n  %s\nnot\n  %s'
                            % ('\n  '.join(stopped), '\n  '.join(want)))
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--dos', required=True, help='QORVAL.EXE')
    parser.add_argument('--host', required=True, help='the host edition (qorval)')
    args = parser.parse_args()
    try:
        problems = check(os.path.abspath(args.dos), os.path.abspath(args.host))
    except (dosbox.HarnessError, OSError, subprocess.CalledProcessError) as error:
        problems = [str(error)]
    for problem in problems:
        print('FAIL ' + problem)
    print('page pause on DOS: %s' % ('%d problems' % len(problems) if problems else 'ok'))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
