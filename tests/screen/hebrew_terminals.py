#!/usr/bin/env python3
"""hebrew_terminals.py: the host edition's Hebrew lines (--console utf8) in a real
terminal under Xvfb, read from screenshots of its window cell by cell.

The terminal shows, one screen after the other, in one window of fixed geometry and
font with its cursor hidden:

1. the program's Hebrew lines as it writes them (the terminal's BiDi on);
2. the expected visual text, the raw CP862 lines read in their order, with the
   terminal's BiDi off: these two screenshots must be the same, cell for cell;
3. controls, BiDi on, that must differ from (2), so that (1) proves something: the
   visual text without any marks (BiDi is on: its Hebrew turns round), and for a
   terminal that takes a line's direction from its first strong letter the
   program's lines without their LEFT-TO-RIGHT MARK (a line that begins with a
   Hebrew word turns into a right-to-left line).

Before that, the expected visual text must be what Debian's fribidi makes of the
program's lines in auto direction (no --ltr), line by line.

  hebrew_terminals.py --qorval build/qorval --terminal xfce4-terminal|mlterm [--save DIR]

xfce4-terminal is VTE (BiDi off with CSI 8 l, ECMA-48's explicit mode); mlterm turns
its BiDi off through its own configuration sequence (OSC 5379 use_ctl=false), as it
does not know CSI 8 l. Both draw with culmus' Miriam Mono CLM. Needs Debian's xvfb,
xdotool, imagemagick (import), libfribidi-bin, culmus and the terminal.
"""

import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'harness'))
sys.path.insert(0, HERE)
import host  # noqa: E402
from hebrew_screen import DISK, Failure, start_xvfb  # noqa: E402

LRM, LRO, PDF = '\u200e', '\u202d', '\u202c'
HEBREW = re.compile('[\u05d0-\u05ea]')
COLUMNS, ROWS = 80, 8
FONT = 'Miriam Mono CLM'
WAIT = 20  # seconds for the window and for each screen

# The runs whose Hebrew lines are shown: the fixture disk answered N (the listing
# header and the closing lines), the same under another name (the rename box), and
# an empty font directory ("no matching file").
RUNS = [('N', 'QORVAL.EXE', True), ('rename box', 'HEB.EXE', True),
        ('no fonts', 'QORVAL.EXE', False)]

# command(script, config): the terminal running `script`, its settings under
# `config` (XDG_CONFIG_HOME); bidi_off/bidi_on: what the screen script writes first;
# first_strong: the terminal takes a line's direction from its first strong letter.
Terminal = collections.namedtuple('Terminal', 'command bidi_off bidi_on first_strong')
TERMINALS = {
    'xfce4-terminal': Terminal(
        lambda script: ['xfce4-terminal', '--disable-server', '--geometry=%dx%d' % (COLUMNS, ROWS),
                        '--font=%s 12' % FONT, '-x', script],
        '\033[8l', '\033[8h', False),
    'mlterm': Terminal(
        lambda script: ['mlterm', '--type=xft', '--deffont=%s' % FONT, '-w', '16', '--sb=false',
                        '--blink=false', '-g', '%dx%d' % (COLUMNS, ROWS), '-e', script],
        '\033]5379;use_ctl=false\007', '\033]5379;use_ctl=true\007', True),
}
# xfce4-terminal's settings: no menu bar, no scroll bar, a steady cursor.
TERMINALRC = ('[Configuration]\nMiscMenubarDefault=FALSE\nMiscToolbarDefault=FALSE\n'
              'ScrollingBar=TERMINAL_SCROLLBAR_NONE\nMiscCursorBlinks=FALSE\n'
              'MiscConfirmClose=FALSE\n')


def program_lines(qorval, workdir):
    """The lines holding Hebrew that the runs print: (UTF-8 form as written, raw
    form read in CP862), each line once."""
    pairs = []
    for what, program, fonts in RUNS:
        drive = os.path.join(workdir, 'disk-' + what.replace(' ', '-'))
        host.build_folder(drive, DISK)
        if not fonts:
            for name in os.listdir(os.path.join(drive, 'FONTS')):
                os.remove(os.path.join(drive, 'FONTS', name))
        forms = {}
        for console in ('utf8', 'raw'):
            done = subprocess.run([qorval, '--drive', 'C=' + drive, '--cd', 'C:\\FONTS',
                                   '--path', 'C:\\WINDOWS', '--program', program,
                                   '--console', console],
                                  input=b'N', capture_output=True, timeout=30)
            forms[console] = done.stdout
        shown = forms['utf8'].decode('utf-8').split('\n')
        visual = forms['raw'].decode('cp862').split('\r\n')
        if len(shown) != len(visual):
            raise Failure('%s: %d UTF-8 lines, %d raw lines' % (what, len(shown), len(visual)))
        for pair in zip(shown, visual):
            if HEBREW.search(pair[0]) and pair not in pairs:
                pairs.append(pair)
    if not pairs or len(pairs) > ROWS - 1:
        raise Failure('%d Hebrew lines: not 1 to %d' % (len(pairs), ROWS - 1))
    return pairs


def auto_direction(lines):
    """fribidi's visual text of the lines, each line's direction from its first
    strong letter (an RTL line padded to the right edge, as a terminal draws it)."""
    done = subprocess.run(['fribidi', '--nobreak', '--clean', '--width', str(COLUMNS)],
                          input='\n'.join(lines) + '\n', capture_output=True, text=True,
                          check=True)
    return done.stdout.split('\n')[:len(lines)]


def read_ppm(data):
    """(width, height, rows of pixels as bytes) of a binary PPM of 8-bit samples."""
    fields, at = [], 2
    if data[:2] != b'P6':
        raise Failure('the screenshot is no PPM')
    while len(fields) < 3:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(int(data[at:end]))
        at = end
    width, height, top = fields
    if top != 255:
        raise Failure('the screenshot has samples up to %d, not 8-bit ones' % top)
    at += 1
    return width, height, [data[at + y * width * 3:at + (y + 1) * width * 3] for y in range(height)]


class Window:
    """One terminal on an X display of its own, running a script that shows the
    screens one by one: it writes a marker when a screen is shown and goes on to the
    next one when its go-ahead file appears."""

    def __init__(self, terminal, workdir, screens):
        self.workdir = workdir
        script = os.path.join(workdir, 'screens.sh')
        lines = ['#!/bin/sh', "printf '\\033[?25l'"]  # no cursor
        for n, (mode, text) in enumerate(screens):
            name = os.path.join(workdir, 'screen%d.txt' % n)
            with open(name, 'w', encoding='utf-8') as f:
                f.write(mode + '\033[2J\033[H' + '\n'.join(text))
            lines += ["cat '%s'" % name, "touch '%s/shown%d'" % (workdir, n),
                      "while [ ! -e '%s/next%d' ]; do sleep 0.05; done" % (workdir, n)]
        lines.append('sleep %d' % (4 * WAIT))
        with open(script, 'w') as f:
            f.write('\n'.join(lines) + '\n')
        os.chmod(script, 0o755)
        config = os.path.join(workdir, 'config')
        os.makedirs(os.path.join(config, 'xfce4', 'terminal'))
        with open(os.path.join(config, 'xfce4', 'terminal', 'terminalrc'), 'w') as f:
            f.write(TERMINALRC)
        self.xvfb, number = start_xvfb()
        self.env = {'PATH': os.environ.get('PATH', '/usr/bin:/bin'), 'DISPLAY': ':%d' % number,
                    'HOME': workdir, 'XDG_CONFIG_HOME': config, 'LANG': 'C.UTF-8',
                    'LC_ALL': 'C.UTF-8', 'NO_AT_BRIDGE': '1', 'GSETTINGS_BACKEND': 'memory'}
        self.process = subprocess.Popen(terminal.command(script), env=self.env, cwd=workdir,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.window = None

    def _find_window(self):
        deadline = time.time() + WAIT
        while time.time() < deadline and self.process.poll() is None:
            found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid',
                                    str(self.process.pid)], env=self.env, capture_output=True,
                                   text=True).stdout.split()
            if found:
                return found[-1]
            time.sleep(0.1)
        raise Failure('no terminal window appeared (the terminal %s)' % (
            'runs' if self.process.poll() is None else 'ended with %s' % self.process.returncode))

    def _shot(self):
        done = subprocess.run(['import', '-silent', '-window', self.window, '-depth', '8', 'ppm:-'],
                              env=self.env, capture_output=True, timeout=WAIT)
        if done.returncode != 0:
            raise Failure('import failed: %s' % done.stderr.decode(errors='replace'))
        self.last_ppm = done.stdout
        return read_ppm(done.stdout)

    def show(self, n, save=None):
        """The screenshot of screen n, once the window has drawn it: two shots alike
        (kept as the PNG `save` too, when given)."""
        marker = os.path.join(self.workdir, 'shown%d' % n)
        deadline = time.time() + WAIT
        while not os.path.exists(marker):
            if time.time() > deadline or self.process.poll() is not None:
                raise Failure('the terminal never showed screen %d' % n)
            time.sleep(0.05)
        if self.window is None:
            self.window = self._find_window()
        last = None
        while time.time() < deadline:
            time.sleep(0.15)
            shot = self._shot()
            if shot == last:
                break
            last = shot
        if save:
            subprocess.run(['convert', 'ppm:-', save], input=self.last_ppm, check=True)
        open(os.path.join(self.workdir, 'next%d' % n), 'w').close()
        return last

    def close(self):
        for process in (self.process, self.xvfb):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def cells(shot, rows):
    """The pixels of each character cell, by (row, column): the window is the text
    area of COLUMNS x ROWS cells with an equal margin on either side."""
    width, height, pixels = shot
    cw, ch = width // COLUMNS, height // ROWS
    left, top = (width - cw * COLUMNS) // 2, (height - ch * ROWS) // 2
    return {(r, c): tuple(pixels[top + r * ch + y][(left + c * cw) * 3:(left + (c + 1) * cw) * 3]
                          for y in range(ch))
            for r in range(rows) for c in range(COLUMNS)}


def lit(cell):
    """Whether a cell has a dot unlike its top left one (the background)."""
    background = cell[0][:3]
    return any(line[i:i + 3] != background for line in cell for i in range(0, len(line), 3))


def check(qorval, name, save):
    terminal = TERMINALS[name]
    workdir = tempfile.mkdtemp(prefix='qorval-terminal-')
    window = None
    problems = []
    try:
        pairs = program_lines(qorval, workdir)
        shown = [s for s, _ in pairs]
        visual = [v for _, v in pairs]
        for s in shown:
            if not s.startswith(LRM):
                problems.append('the line does not begin with LRM: %r' % s)
        for s, v, b in zip(shown, visual, auto_direction(shown)):
            if b != v:
                problems.append('fribidi (auto direction) makes %r of %r, not %r' % (b, s, v))
        controls = [('the visual text without marks', terminal.bidi_on, visual)]
        if terminal.first_strong:
            controls.append(('the program\'s lines without LRM', terminal.bidi_on,
                             [s.replace(LRM, '') for s in shown]))
        screens = [(terminal.bidi_on, shown), (terminal.bidi_off, visual)] + \
            [(mode, text) for _, mode, text in controls]
        window = Window(terminal, workdir, screens)
        def shot(n, what):
            return cells(window.show(n, save and os.path.join(save, '%s-%d-%s.png' % (
                name, n, what.replace(' ', '-').replace("'", '')))), len(pairs))
        program = shot(0, 'program')
        expected = shot(1, 'visual text')
        for r, line in enumerate(visual):
            if not any(lit(expected[(r, c)]) for c in range(COLUMNS)):
                problems.append('row %d of the expected text shows nothing' % r)
        wrong = sorted(k for k in expected if program[k] != expected[k])
        for r in sorted({r for r, _ in wrong}):
            columns = [c for rr, c in wrong if rr == r]
            problems.append('row %d (%r) differs from the visual text in %d cells, columns %d-%d'
                            % (r, visual[r], len(columns), columns[0], columns[-1]))
        for n, (what, _, text) in enumerate(controls, 2):
            control = shot(n, what)
            if control == expected:
                problems.append('%s shows as the visual text: the comparison proves nothing'
                                % what)
        print('%s: %d Hebrew lines, %d cells each screen, %d control%s'
              % (name, len(pairs), len(expected), len(controls), 's' if len(controls) > 1 else ''))
    finally:
        if window:
            window.close()
        shutil.rmtree(workdir, ignore_errors=True)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--qorval', required=True, help='the host edition')
    parser.add_argument('--terminal', required=True, choices=sorted(TERMINALS))
    parser.add_argument('--save', help='keep the screenshots in this directory')
    args = parser.parse_args()
    for tool in ('Xvfb', 'xdotool', 'import', 'fribidi', args.terminal):
        if not shutil.which(tool):
            print('FAIL %s is missing (test.sh installs it)' % tool)
            return 1
    try:
        problems = check(os.path.abspath(args.qorval), args.terminal,
                         args.save and os.path.abspath(args.save))
    except (Failure, subprocess.TimeoutExpired) as error:
        problems = [str(error)]
    for problem in problems:
        print('FAIL ' + problem)
    print('hebrew terminal %s: %d passed, %d failed'
          % (args.terminal, 0 if problems else 1, 1 if problems else 0))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
