#!/usr/bin/env python3
"""critical_error_screen.py: the critical error handler of the DOS platform on the
screen and the keyboard. CONTRACT.EXE (part K) raises INT 24h four times in a DOSBox
window under Xvfb; the keys come from xdotool, and the program keeps each answer and
the line the handler wrote (read back from the text screen) in ASKED.TXT.

  critical_error_screen.py --dos build/CONTRACT.EXE
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import hebrew_screen  # noqa: E402
from hebrew_screen import Failure, Screen, dosbox, window_conf  # noqa: E402

QUESTION = '. Retry or Fail (R/F)? '
# The keys after the part's letter, and what ASKED.TXT must hold: AL's answer (1 Retry,
# 3 Fail) and the line. An X is no answer and is passed over; Fail where DOS allows
# none is Retry.
KEYS = ['K', 'x', 'r', 'f', 'r', 'f']
ASKED = [
    '1|Not ready writing drive C' + QUESTION + 'R',
    '3|Not ready writing drive C' + QUESTION + 'F',
    '1|Printer out of paper on device PRN' + QUESTION + 'R',
    '1|Sector not found reading drive A' + QUESTION + 'F',
]


def check(exe):
    workdir = tempfile.mkdtemp(prefix='qorval-asked-')
    screen = None
    try:
        image = os.path.join(workdir, 'C.img')
        dosbox.make_image(image)
        dosbox.copy_onto_image(image, exe, 'CONTRACT.EXE')
        conf = window_conf(workdir, image, 'svga_s3',
                           ['@echo off', 'C:', 'CLS', 'ECHO.>Y:\\READY.TXT', 'CONTRACT',
                            'ECHO.>Y:\\DONE.TXT', 'exit'])
        screen = Screen(workdir, conf)
        screen.wait_for_file('READY.TXT')  # keys before it may meet no window yet
        for key in KEYS:
            screen.key(key)
        try:
            screen.dosbox.wait(hebrew_screen.WAIT)
        except subprocess.TimeoutExpired:
            raise Failure('DOSBox did not end: the handler waits for a key it was given?')
        if not os.path.exists(os.path.join(workdir, 'control', 'DONE.TXT')):
            raise Failure('the batch file did not run to its end')
        tree = dosbox.read_tree(image)
        asked = tree.get('ASKED.TXT')
        if asked is None:
            raise Failure('CONTRACT.EXE left no ASKED.TXT')
        lines = asked.data.decode('cp437').split('\r\n')[:-1]
        return ['line %d: %r, not %r' % (n + 1, got, want)
                for n, (got, want) in enumerate(zip(lines + [''] * len(ASKED), ASKED))
                if got != want] + (['%d lines, not %d' % (len(lines), len(ASKED))]
                                   if len(lines) != len(ASKED) else [])
    finally:
        if screen:
            screen.close()
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--dos', required=True, help='CONTRACT.EXE')
    args = parser.parse_args()
    try:
        problems = check(os.path.abspath(args.dos))
    except (Failure, dosbox.HarnessError) as error:
        problems = [str(error)]
    for problem in problems:
        print('FAIL ' + problem)
    print('critical errors asked: %d passed, %d failed' % (0 if problems else 1, 1 if problems else 0))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
