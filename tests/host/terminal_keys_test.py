#!/usr/bin/env python3
"""terminal_keys_test.py: the host edition at a real terminal. A pseudo-terminal
(what tmux or an xterm gives a program) is its standard input, output and error,
so its keys are read in the terminal's raw mode, and its output is the screen a
person reads. Keys are typed only while the program waits for one (the terminal
raw, echo off), as a person types them, one key at a time:

- at the question: Y, N, Ctrl-C, an arrow (a key that sends an escape sequence,
  which rings the bell as a DOS key without a character does), Enter (the bell);
- at the page pause "-- more --", which comes when both keys and output are the
  terminal: any key, an arrow (its code is no answer to the question), Ctrl-C.

Each run must end with the exit code and the disk its keys ask for, say "Nothing
was changed." after N and Ctrl-C, leave the screen at the start of a line and the
terminal's settings as they were. The screen is followed as an 80x25 DOS screen
writes it: at every pause the page's first row is on the top row (the page is full
and nothing of it scrolled away), and at the question the rows since the last
pause are all still there.

  terminal_keys_test.py --qorval build/qorval
"""

import argparse
import fcntl
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

from checks import run_checks

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
ROWS, COLUMNS = 25, 80
MORE, QUESTION = b'-- more --', b'Please confirm (Y/N) ?  '
NOTHING = b'Nothing was changed.\r\n'
UP, DOWN = b'\x1b[A', b'\x1b[B'
WAIT = 20  # seconds for the program to ask, or to end


class Screen:
    """The rows the program's output fills, as DOS's console writes them: a
    printable byte takes a column and a full row wraps at once, CR goes back to
    the row's start, LF begins the next row. Rows are counted from the first."""

    def __init__(self):
        self.row = self.column = 0
        self.page = 0          # the row where the page began (the last key read)
        self.problems = []

    def write(self, data):
        for b in data:
            if b == 0x0D:
                self.column = 0
            elif b == 0x0A:
                self.row += 1
            elif b >= 0x20:
                self.column += 1
                if self.column == COLUMNS:
                    self.row, self.column = self.row + 1, 0

    def top(self):
        return max(0, self.row - (ROWS - 1))

    def key_read(self, prompt):
        """The program waits for a key with its prompt on the screen."""
        if prompt == MORE and (self.top() != self.page or self.row - self.page != ROWS - 1):
            self.problems.append('the pause with rows %d to %d on the screen, its page '
                                 'begun at row %d' % (self.top(), self.row, self.page))
        if prompt == QUESTION and self.top() > self.page:
            self.problems.append('at the question row %d of the page (from row %d) has '
                                 'scrolled away' % (self.top() - 1, self.page))
        self.page = self.row


def sample_disk(work, name, extra_fonts=0):
    disk = os.path.join(work, name)
    subprocess.run([os.path.join(TOP, 'scripts', 'sample_disk.sh'), disk], check=True)
    for n in range(extra_fonts):  # fonts of no catalogue row: a line on each stream
        with open(os.path.join(disk, 'FONTS', 'OTHER%02d.TTF' % n), 'wb') as f:
            f.write(b'\0' * 16)
    return disk


def tree(folder):
    found = {}
    for base, _, files in os.walk(folder):
        for name in files:
            with open(os.path.join(base, name), 'rb') as f:
                found[os.path.relpath(os.path.join(base, name), folder)] = f.read()
    return found


def pending(fd):
    """The bytes typed that the program has not read yet."""
    return struct.unpack('i', fcntl.ioctl(fd, termios.FIONREAD, b'\0' * 4))[0]


def waiting_for_key(fd):
    """True when the program reads a key: the terminal raw, no key waiting in it."""
    return not termios.tcgetattr(fd)[3] & (termios.ICANON | termios.ECHO) and not pending(fd)


class Terminal:
    """The program on a pseudo-terminal of its own: what it writes, and keys."""

    def __init__(self, qorval, disk):
        self.master, self.slave = os.openpty()
        self.settings = termios.tcgetattr(self.slave)
        self.output = b''
        self.process = subprocess.Popen(
            [qorval, '--drive', 'C=' + disk, '--cd', 'C:\\FONTS', '--console', 'raw'],
            stdin=self.slave, stdout=self.slave, stderr=self.slave, start_new_session=True)

    def read(self, wait):
        """What the program wrote within `wait` seconds (the terminal's line
        discipline makes each of its CR LF a CR CR LF)."""
        ready, _, _ = select.select([self.master], [], [], wait)
        if not ready:
            return b''
        try:
            data = os.read(self.master, 65536)
        except OSError:
            return b''
        self.output += data
        return data

    def wait_for_key_read(self):
        """The prompt on the screen once the program waits for a key (its output
        still for a moment), or None once it has ended."""
        deadline = time.time() + WAIT
        while time.time() < deadline:
            if self.read(0.15):
                continue
            if self.process.poll() is not None:
                return None
            if waiting_for_key(self.slave):
                return MORE if self.output.rfind(MORE) > self.output.rfind(QUESTION) else QUESTION
        raise TimeoutError('the program neither asked nor ended within %d s' % WAIT)

    def type(self, key):
        """Types a key, and waits until the program has read it."""
        os.write(self.master, key)
        deadline = time.time() + WAIT
        while pending(self.slave) and time.time() < deadline:
            self.read(0.02)

    def finish(self):
        try:
            code = self.process.wait(WAIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = self.process.wait()
        while self.read(0.1):
            pass
        settings = termios.tcgetattr(self.slave)
        os.close(self.master)
        os.close(self.slave)
        return code, settings


def run(qorval, disk, keys):
    """Runs the program on `disk`, typing keys[i] at its i-th wait for a key.
    Returns (problems, exit code, what reached the screen with CR LF line ends)."""
    terminal = Terminal(qorval, disk)
    screen = Screen()
    problems = []
    typed = shown = 0
    try:
        while True:
            prompt = terminal.wait_for_key_read()
            screen.write(terminal.output[shown:])
            shown = len(terminal.output)
            if prompt is None:
                break
            if typed == len(keys):
                problems.append('asked once more (%s) after the keys ran out' % prompt.decode())
                break
            screen.key_read(prompt)
            terminal.type(keys[typed])
            typed += 1
    except TimeoutError as error:
        problems.append(str(error))
    code, settings = terminal.finish()
    problems += screen.problems
    if typed < len(keys):
        problems.append('the program asked for %d of the %d keys' % (typed, len(keys)))
    if settings != terminal.settings:
        problems.append('the terminal\'s settings are not as they were')
    return problems, code, terminal.output.replace(b'\r\r\n', b'\r\n')


# (what, extra fonts on the sample disk, the keys typed, exit code, installed,
#  bytes the screen must show)
CASES = [
    ('a key at the pause, then Y', 0, [b' ', b'Y'], 0, True, [QUESTION + b'Y\r\n']),
    ('Enter at the pause, then N', 0, [b'\r', b'n'], 0, False,
     [QUESTION + b'n\r\n' + NOTHING]),
    ('Ctrl-C at the question', 0, [b' ', b'\x03'], 0, False, [QUESTION + b'\r\n' + NOTHING]),
    ('an arrow and Enter at the question ring the bell, then Y', 0, [b' ', UP, b'\r', b'y'], 0,
     True, [QUESTION + b'\a\a\ay\r\n']),
    ('an arrow at the pause is one key', 0, [DOWN, b'N'], 0, False, [QUESTION + b'N\r\n']),
    ('Ctrl-C at the pause', 0, [b'\x03'], 0, False, [MORE + b'\r\n' + NOTHING]),
    ('a long listing: a pause at every full page', 40, [b' '] * 4 + [b'N'], 0, False,
     [QUESTION + b'N\r\n' + NOTHING]),
]


def check_case(qorval, work, case):
    what, extra, keys, code, installed, shown = case
    disk = sample_disk(work, 'disk-%d' % CASES.index(case), extra)
    before = tree(disk)
    problems, exit_code, output = run(qorval, disk, keys)
    if exit_code != code:
        problems.append('exit code %d, not %d' % (exit_code, code))
    after = tree(disk)
    webfonts = [p for p in after if p.startswith('WINDOWS/WEBFONTS/')]
    if installed and len(webfonts) != 13:  # six fonts, their .FOT files and the record
        problems.append('installed %d files in C:\\WINDOWS\\WEBFONTS, not 13' % len(webfonts))
    if not installed and after != before:
        problems.append('the disk changed: %s' % sorted(set(after.items()) ^ set(before.items())))
    for text in shown:
        if text not in output:
            problems.append('the screen does not show %r' % text)
    if not output.endswith(b'\r\n'):
        problems.append('the screen is left inside a line: %r' % output[-40:])
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--qorval', required=True)
    args = parser.parse_args()
    qorval = os.path.abspath(args.qorval)
    work = tempfile.mkdtemp(prefix='qorval-terminal-')
    try:
        return run_checks([(case[0], lambda case=case: check_case(qorval, work, case))
                           for case in CASES])
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
