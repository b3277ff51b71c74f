#!/usr/bin/env python3
"""hebrew_screen.py: the Hebrew letters QORVAL.EXE puts on a VGA text screen, read
from DOSBox's own screenshots (its screenshot key, Ctrl+F5) of a real DOSBox window
under Xvfb, cell by cell against the glyph table of platform/dos/hebrew_glyphs.cpp.

DOSBox reports code page 437, so the program loads its own glyphs, when its first
Hebrew letter is written, and leaves them loaded when it ends: its Hebrew stays
readable on the screen at the prompt, until a video mode set brings the ROM's glyphs
back. One DOSBox session runs the program several times, each run (a phase) its
own way, from the keyboard:

- The screen is set up afresh (DOSBox's CLS, or a mode set of mode 3 as MODE CO80
  makes it), the 27 codes 80h-9Ah are shown on row 0 and the batch file waits
  (PAUSE): they must be the ROM's glyphs, after the phase before too.
- Runs that ask: at the Y/N question row 0 and every Hebrew cell of the program's
  lines must be the table's glyphs, dot for dot, and row 1, written before the
  glyphs were loaded, must be as it was.
- The program ends; the batch file waits without writing. Every Hebrew cell of the
  program's lines still on the screen must be the table's glyphs, and so must row 0
  while it is there; after the usage screen (no Hebrew) the codes keep the ROM's.

  hebrew_screen.py --dos build/QORVAL.EXE --host build/qorval [--height 16|14|8]
                   [--save docs/hebrew-screen.png]

Each character height is its own session: 16 on DOSBox's VGA, 14 on its EGA, 8 on
the VGA with the BIOS's 8x8 font (50 rows); the table's 14 and 8 lines by their rule.

The host edition gives the console bytes of each run, laid out on the screen's rows
here as the BIOS writes them. Standard library only, besides Debian's xvfb, xdotool
and dosbox.
"""

import argparse
import collections
import glob
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'tests', 'harness'))
import dosbox  # noqa: E402
import host  # noqa: E402
from disk import Setup  # noqa: E402

GLYPHS = os.path.join(ROOT, 'platform', 'dos', 'hebrew_glyphs.cpp')
DISK = os.path.join(HERE, 'disk', 'C')
FIRST, COUNT, COLUMNS = 0x80, 27, 80

# One run of the program in a session. `command`: what the batch file types in
# C:\FONTS; `answer`: the key at the Y/N question (xdotool's name) and `keys` the
# same for the host edition, or None for a run that asks nothing; `delete`: a file
# of the disk deleted before the run; `hebrew`: whether the run writes Hebrew.
Phase = collections.namedtuple('Phase', 'what command answer keys delete hebrew',
                               defaults=(None, True))
USAGE = Phase('the usage screen', 'QORVAL /?', None, None, hebrew=False)
# The disk's file WEBFONTS stands where the font directory goes: the run is refused
# with a runtime error before it asks.
RUNTIME_ERROR = Phase('a runtime error', 'QORVAL', None, None)
DONE = Phase('Y, installed', 'QORVAL', 'y', b'y', delete='WINDOWS\\WEBFONTS')
ANSWER_N = Phase('N', 'QORVAL', 'n', b'n', delete='WINDOWS\\WEBFONTS')
CTRL_C = Phase('Ctrl-C', 'QORVAL', 'ctrl+c', b'\x03', delete='WINDOWS\\WEBFONTS')
RENAME_BOX = Phase('the rename box', 'HEB', None, None)
RENAME_NAME = 'HEB.EXE'

# The three character heights the program loads glyphs for: the DOSBox machine, the
# screen's rows, what sets the screen up before each run, and the runs. DOSBox's EGA
# draws 8x14 cells; 8x8 cells come from the BIOS's own 8x8 font (INT 10h 1112h, 50
# rows), set by a four-instruction LINES50.COM after the mode set.
Form = collections.namedtuple('Form', 'height machine rows reset phases')
FORMS = {16: Form(16, 'svga_s3', 25, ['CLS'], [USAGE, RUNTIME_ERROR, DONE]),
         14: Form(14, 'ega', 25, ['C:\\MODE3.COM'], [CTRL_C, RENAME_BOX]),
         8: Form(8, 'svga_s3', 50, ['CLS', 'C:\\LINES50.COM'], [ANSWER_N])}
LINES50 = bytes([0xB8, 0x12, 0x11, 0xB3, 0x00, 0xCD, 0x10, 0xC3])  # mov ax,1112h; mov bl,0; int 10h; ret
MODE3 = bytes([0xB8, 0x03, 0x00, 0xCD, 0x10, 0xC3])                # mov ax,0003h; int 10h; ret
WAITKEY = bytes([0xB4, 0x00, 0xCD, 0x16, 0xC3])                    # mov ah,0; int 16h; ret
CODES_ROW, PROGRAM_ROW = 0, 2  # the codes, "Press any key", then the program's lines
WAIT = 30                      # seconds for each state of the screen
FORM = None                    # the Form of the run (--height)


class Failure(Exception):
    pass


def glyph_table(height):
    """The 27 glyphs from the source file, in code order, `height` lines each: the 16
    drawn, lines 1 to 14 of them, or the 16 taken in pairs (each line the OR of two)."""
    with open(GLYPHS, encoding='utf-8') as f:
        rows = re.findall(r'^\s*\{((?:0x[0-9A-F]{2},?\s*){16})\},', f.read(), re.M)
    table = [[int(v, 16) for v in re.findall(r'0x([0-9A-F]{2})', r)] for r in rows]
    if len(table) != COUNT:
        raise Failure('%s holds %d glyphs, not %d' % (GLYPHS, len(table), COUNT))
    if height == 14:
        return [lines[1:15] for lines in table]
    if height == 8:
        return [[lines[2 * k] | lines[2 * k + 1] for k in range(8)] for lines in table]
    return table


# ---- PNG (DOSBox writes 8-bit indexed or RGB images) -------------------------------

def read_png(path):
    """(width, height, rows of lit dots): a dot is lit when it is brighter than dark grey."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise Failure('%s is no PNG' % path)
    at, chunks, palette, idat = 8, {}, None, b''
    while at < len(data):
        length, kind = struct.unpack_from('>I4s', data, at)
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b'IHDR':
            chunks['IHDR'] = struct.unpack('>IIBBBBB', body)
        elif kind == b'PLTE':
            palette = [body[i:i + 3] for i in range(0, len(body), 3)]
        elif kind == b'IDAT':
            idat += body
    width, height, depth, colour, _, _, interlace = chunks['IHDR']
    channels = {0: 1, 2: 3, 3: 1}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise Failure('%s: PNG form %d/%d/%d not read here' % (path, depth, colour, interlace))
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    lit = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        previous = line
        if colour == 3:
            bright = [sum(palette[v]) for v in line]
        elif colour == 2:
            bright = [sum(line[i:i + 3]) for i in range(0, stride, 3)]
        else:
            bright = [3 * v for v in line]
        lit.append([v > 3 * 64 for v in bright])
    return width, height, lit


def cell(shot, row, column):
    """The dots of one character cell as a byte a line (high bit leftmost) and
    whether a ninth column, where the screen has one, is dark."""
    width, height, lit = shot
    cw, ch = width // COLUMNS, FORM.height
    if height != FORM.rows * ch or cw not in (8, 9):
        raise Failure('a %dx%d screenshot is no 80x%d screen of %d-line cells'
                      % (width, height, FORM.rows, ch))
    lines, ninth_dark = [], True
    for y in range(row * ch, row * ch + ch):
        dots = lit[y][column * cw:column * cw + cw]
        lines.append(sum(1 << (7 - x) for x in range(8) if dots[x]))
        ninth_dark = ninth_dark and (cw == 8 or not dots[8])
    return lines, ninth_dark


def row_cells(shot, row, count):
    return [cell(shot, row, c)[0] for c in range(count)]


def picture(lines):
    return '\n'.join('      ' + ''.join('#' if v & (1 << (7 - x)) else '.' for x in range(8))
                     for v in lines)


# ---- DOSBox in a window under Xvfb ---------------------------------------------------

def start_xvfb():
    """Xvfb on a display number of its own. X clients look for a display's socket in
    an abstract namespace that other machines' sessions may share, so the number is
    drawn from a wide range, far from the low ones every X server starts with."""
    rng = random.Random()
    for _ in range(20):
        number = rng.randrange(300, 30000)
        xvfb = subprocess.Popen(['Xvfb', ':%d' % number, '-screen', '0', '1024x768x24',
                                 '-nolisten', 'tcp'],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while time.time() < deadline and xvfb.poll() is None:
            probe = subprocess.run(['xdotool', 'getdisplaygeometry'], capture_output=True,
                                   env=dict(os.environ, DISPLAY=':%d' % number))
            if probe.returncode == 0:
                return xvfb, number
            time.sleep(0.2)
        if xvfb.poll() is None:
            xvfb.kill()
        xvfb.wait()
    raise Failure('Xvfb started on no display')


class Screen:
    """One DOSBox window on a private X display; shots are DOSBox's own screenshots."""

    def __init__(self, workdir, conf):
        self.workdir, self.capture = workdir, os.path.join(workdir, 'capture')
        self.control = os.path.join(workdir, 'control')
        os.makedirs(self.capture)
        # DOSBox now and then cannot open a display that Xvfb has just set up (it then
        # ends at once, before its batch file): such a start is made again.
        for attempt in range(3):
            self.xvfb, number = start_xvfb()
            self.env = dict(os.environ, DISPLAY=':%d' % number, SDL_AUDIODRIVER='dummy',
                            HOME=workdir, SDL_VIDEODRIVER='x11')  # no text-terminal stand-in
            self.dosbox = subprocess.Popen(['dosbox', '-conf', conf, '-noconsole', '-exit'],
                                           cwd=workdir, env=self.env, stdin=subprocess.DEVNULL,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                self.window = self._find_window()
                return
            except Failure:
                ended_at_once = self.dosbox.poll() is not None and not os.listdir(self.control)
                self.close()
                if not ended_at_once or attempt == 2:
                    raise

    def _xdotool(self, *args):
        return subprocess.run(['xdotool', *args], env=self.env, capture_output=True,
                              text=True, timeout=10).stdout.split()

    def _find_window(self):
        deadline = time.time() + WAIT
        while time.time() < deadline and self.dosbox.poll() is None:
            found = self._xdotool('search', '--class', 'dosbox')
            if found:
                time.sleep(0.5)
                self._xdotool('windowfocus', found[0])
                return found[0]
            time.sleep(0.2)
        raise Failure('no DOSBox window appeared on display %s (DOSBox %s)' % (
            self.env['DISPLAY'], 'running' if self.dosbox.poll() is None else
            'ended with %s' % self.dosbox.returncode))

    def wait_for_file(self, name):
        """Waits until the batch file writes `name` on the control drive."""
        deadline = time.time() + WAIT
        while not os.path.exists(os.path.join(self.control, name)):
            if time.time() > deadline or self.dosbox.poll() is not None:
                raise Failure('the batch file never wrote %s' % name)
            time.sleep(0.1)
        time.sleep(0.3)  # PAUSE writes its line and waits

    def key(self, name):
        self._xdotool('key', name)

    def shot(self):
        """Presses the screenshot key and reads the new file."""
        before = set(glob.glob(os.path.join(self.capture, '*.png')))
        deadline = time.time() + WAIT
        while time.time() < deadline:
            self._xdotool('key', 'ctrl+F5')  # again, when DOSBox took no key yet
            for _ in range(20):
                new = sorted(set(glob.glob(os.path.join(self.capture, '*.png'))) - before)
                if new:
                    time.sleep(0.2)  # let DOSBox finish the file
                    try:
                        return new[0], read_png(new[0])
                    except (Failure, KeyError, zlib.error, struct.error):
                        before.add(new[0])  # taken before the screen was set up
                        break
                time.sleep(0.1)
        raise Failure('DOSBox saved no screenshot')

    def wait_for(self, holds, what):
        """Shots until `holds(shot)` is true; the last shot when it never is."""
        deadline = time.time() + WAIT
        while True:
            path, shot = self.shot()
            if holds(shot):
                return path, shot
            if time.time() > deadline:
                return path, shot
            time.sleep(0.3)

    def close(self):
        for process in (self.dosbox, self.xvfb):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()


def program_consoles(host_binary, workdir, phases):
    """The screen's bytes of each run that writes Hebrew (its console and its words on
    standard error), by the host edition on one copy of the disk, run after run as the
    session makes them (None for the rest)."""
    drive = os.path.join(workdir, 'host')
    host.build_folder(drive, DISK)
    consoles = []
    for phase in phases:
        if phase.delete:
            os.remove(os.path.join(drive, *phase.delete.split('\\')))
        if not phase.hebrew:
            consoles.append(None)
            continue
        program = RENAME_NAME if phase.command == 'HEB' else 'QORVAL.EXE'
        with open(os.path.join(drive, 'FONTS', program), 'wb') as f:
            f.write(host.PROGRAM_PLACEHOLDER)
        setup = Setup(drives={}, cd='C:\\FONTS', path='C:\\WINDOWS', program=program,
                      keys=phase.keys or b'')
        consoles.append(host.run_edition(host_binary, {'C': drive}, setup, screen=True).stdout)
        os.remove(os.path.join(drive, 'FONTS', program))
    return consoles


def lay_out(console, rows):
    """Where the BIOS's teletype output puts the console bytes on a screen of `rows`
    rows, written from PROGRAM_ROW on, with row 0 holding the codes: (the cells of
    the Hebrew letters as (row, column, letter), the row of the codes or None once
    scrolled off)."""
    cells, row, column, scrolled = {}, PROGRAM_ROW, 0, 0

    def next_row():
        nonlocal row, scrolled
        row += 1
        if row == rows:
            row = rows - 1
            scrolled += 1
    for b in console:
        if b == 0x0D:
            column = 0
        elif b == 0x0A:
            next_row()
        elif b == 0x07:
            pass
        else:
            cells[(row + scrolled, column)] = b  # rows counted from the first, unscrolled
            column += 1
            if column == COLUMNS:
                column = 0
                next_row()
    hebrew = [(r - scrolled, c, b - FIRST) for (r, c), b in sorted(cells.items())
              if FIRST <= b < FIRST + COUNT and r - scrolled >= 0]
    return hebrew, (CODES_ROW if scrolled == 0 else None)


def put_file(image, workdir, path, data):
    """A file of `data` on the image at the DOS path `path` (in the root)."""
    with open(os.path.join(workdir, path), 'wb') as f:
        f.write(data)
    dosbox.copy_onto_image(image, os.path.join(workdir, path), path)


def window_conf(workdir, image, machine, batch):
    """An image with RUN.BAT (the lines of `batch`) as C:, the folder `control` of
    `workdir` as Y:, and a DOSBox configuration that runs RUN.BAT in a window of
    `machine`; returns the configuration's path."""
    control = os.path.join(workdir, 'control')
    os.makedirs(control)
    put_file(image, workdir, 'RUN.BAT', ('\r\n'.join(batch) + '\r\n').encode('ascii'))
    cylinders = os.path.getsize(image) // (dosbox.SECTOR * dosbox.SECTORS_PER_TRACK * dosbox.HEADS)
    conf = os.path.join(workdir, 'dosbox.conf')
    with open(conf, 'w') as f:
        f.write('[sdl]\nusescancodes=false\noutput=surface\n'
                '[dosbox]\nmachine=%s\nmemsize=16\ncaptures=%s\n'
                '[render]\nframeskip=0\naspect=false\nscaler=none\n'
                '[cpu]\ncore=normal\ncycles=max\n[mixer]\nnosound=true\n'
                '[speaker]\npcspeaker=false\n[dos]\nkeyboardlayout=none\n'
                '[autoexec]\nimgmount c "%s" -size %d,%d,%d,%d -t hdd -fs fat\n'
                'mount y "%s"\nC:\\RUN.BAT\n'
                % (machine, os.path.join(workdir, 'capture'), image, dosbox.SECTOR,
                   dosbox.SECTORS_PER_TRACK, dosbox.HEADS, cylinders, control))
    return conf


def make_disk(exe, workdir):
    image = os.path.join(workdir, 'C.img')
    dosbox.build_image(image, DISK)
    dosbox.copy_onto_image(image, exe, 'FONTS\\QORVAL.EXE')
    dosbox.copy_onto_image(image, exe, 'FONTS\\' + RENAME_NAME)
    put_file(image, workdir, 'CODES.TXT', bytes(range(FIRST, FIRST + COUNT)) + b'\r\n')
    for name, code in (('LINES50.COM', LINES50), ('MODE3.COM', MODE3), ('WAITKEY.COM', WAITKEY)):
        put_file(image, workdir, name, code)
    # Y: receives a marker when the codes are shown (B<n>.TXT) and when run n has
    # ended (A<n>.TXT); WAITKEY waits for a key and writes nothing.
    batch = ['@echo off', 'SET PATH=C:\\WINDOWS', 'C:', 'cd \\FONTS']
    for n, phase in enumerate(FORM.phases):
        if phase.delete:
            batch.append('DEL C:\\' + phase.delete)
        batch += FORM.reset + ['TYPE C:\\CODES.TXT', 'ECHO.>Y:\\B%d.TXT' % n, 'PAUSE',
                               phase.command, 'ECHO.>Y:\\A%d.TXT' % n, 'C:\\WAITKEY.COM']
    batch += FORM.reset + ['TYPE C:\\CODES.TXT', 'ECHO.>Y:\\END.TXT', 'C:\\WAITKEY.COM', 'exit']
    return window_conf(workdir, image, FORM.machine, batch)


def cursor_or_blank(lines):
    """A cell with nothing lit above its last two lines: blank, or the cursor."""
    return not any(lines[:-2])


def check_phase(screen, phase, console, table, rom, save, problems):
    """One run of the session; returns the ROM's glyphs of the codes as the screen
    showed them before it."""
    def codes_shown(shot):  # row 0: the 27 codes and nothing after them
        cells = row_cells(shot, CODES_ROW, COLUMNS)
        return all(any(c) for c in cells[:COUNT]) and not any(any(c) for c in cells[COUNT:])
    _, before = screen.wait_for(codes_shown, 'the codes before the run')
    if not codes_shown(before):
        raise Failure('before %s the batch file never showed the codes' % phase.what)
    codes = row_cells(before, CODES_ROW, COUNT)
    if any(codes[i] == table[i] for i in range(COUNT)):
        problems.append('before %s the screen shows the program\'s glyphs' % phase.what)
    elif rom and codes != rom:
        problems.append('before %s the codes are not the ROM\'s glyphs of the first run' % phase.what)
    screen.key('space')

    if phase.answer:
        question = console[:console.index(b'?  ', console.index(b'Please confirm')) + 3]
        asked, _ = lay_out(question, FORM.rows)

        def own_glyphs(shot):
            return row_cells(shot, CODES_ROW, COUNT) == table and \
                all(cell(shot, r, c)[0] == table[i] for r, c, i in asked)
        path, during = screen.wait_for(own_glyphs, 'the question')
        for i, (lines, dark) in enumerate(cell(during, CODES_ROW, c) for c in range(COUNT)):
            if lines != table[i] or not dark:
                problems.append('%s: code %02Xh on row 0 at the question:\n%s\n    the table:\n%s'
                                % (phase.what, FIRST + i, picture(lines), picture(table[i])))
        for r, c, i in asked:
            lines, dark = cell(during, r, c)
            if lines != table[i] or not dark:
                problems.append('%s: row %d column %d (code %02Xh) at the question:\n%s'
                                % (phase.what, r, c, FIRST + i, picture(lines)))
        # Row 1 was on the screen before the glyphs were loaded: it must not change.
        for c in range(COLUMNS):
            was, now = cell(before, 1, c)[0], cell(during, 1, c)[0]
            if was != now and not (cursor_or_blank(was) and cursor_or_blank(now)):
                problems.append('%s: row 1 column %d changed when the glyphs were loaded'
                                % (phase.what, c))
        if save and not problems:
            shutil.copyfile(path, save)
        screen.key(phase.answer)

    n = FORM.phases.index(phase)
    screen.wait_for_file('A%d.TXT' % n)
    if phase.hebrew:
        left, codes_row = lay_out(console, FORM.rows)
        if not left:
            raise Failure('%s leaves no Hebrew on the screen' % phase.what)

        def readable(shot):
            return all(cell(shot, r, c)[0] == table[i] for r, c, i in left) and \
                (codes_row is None or row_cells(shot, codes_row, COUNT) == table)
        _, after = screen.wait_for(readable, 'the screen after the run')
        wrong = [(r, c, i) for r, c, i in left if cell(after, r, c)[0] != table[i]]
        for r, c, i in wrong[:3]:
            problems.append('%s: after the run row %d column %d (code %02Xh) is not the '
                            'table\'s glyph:\n%s' % (phase.what, r, c, FIRST + i,
                                                      picture(cell(after, r, c)[0])))
        if len(wrong) > 3:
            problems.append('%s: after the run %d Hebrew cells in all are not the table\'s'
                            % (phase.what, len(wrong)))
        if codes_row is not None and row_cells(after, codes_row, COUNT) != table:
            problems.append('%s: after the run the codes on row 0 are not the table\'s glyphs'
                            % phase.what)
        print('%s: %d Hebrew cells left on the screen after the run' % (phase.what, len(left)))
    else:
        _, after = screen.wait_for(lambda s: row_cells(s, CODES_ROW, COUNT) == codes,
                                   'the codes after the run')
        if row_cells(after, CODES_ROW, COUNT) != codes:
            problems.append('%s: after the run the codes on row 0 are not the ROM\'s glyphs'
                            % phase.what)
        print('%s: the codes keep the ROM\'s glyphs' % phase.what)
    screen.key('space')
    return codes


def check(exe, host_binary, save):
    table = glyph_table(FORM.height)
    workdir = tempfile.mkdtemp(prefix='qorval-screen-')
    screen = None
    problems = []
    try:
        consoles = program_consoles(host_binary, workdir, FORM.phases)
        screen = Screen(workdir, make_disk(exe, workdir))
        rom = None
        for n, (phase, console) in enumerate(zip(FORM.phases, consoles)):
            screen.wait_for_file('B%d.TXT' % n)
            codes = check_phase(screen, phase, console, table, rom, save, problems)
            rom = rom or codes
        screen.wait_for_file('END.TXT')
        _, last = screen.wait_for(lambda s: row_cells(s, CODES_ROW, COUNT) == rom,
                                  'the codes after the mode set')
        if row_cells(last, CODES_ROW, COUNT) != rom:
            problems.append('after the last run and a mode set (%s) the codes are not the '
                            'ROM\'s glyphs' % ', '.join(FORM.reset))
        screen.key('space')
        try:
            screen.dosbox.wait(WAIT)
        except subprocess.TimeoutExpired:
            problems.append('DOSBox did not end after the batch file')
    finally:
        if screen:
            screen.close()
        shutil.rmtree(workdir, ignore_errors=True)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--dos', required=True, help='QORVAL.EXE')
    parser.add_argument('--host', required=True, help='the host edition (qorval)')
    parser.add_argument('--height', type=int, choices=sorted(FORMS), default=16,
                        help='the character height of the screen (default 16)')
    parser.add_argument('--save', help='keep the screenshot of the first question here')
    args = parser.parse_args()
    global FORM
    FORM = FORMS[args.height]
    try:
        problems = check(os.path.abspath(args.dos), os.path.abspath(args.host), args.save)
    except (Failure, dosbox.HarnessError) as error:
        problems = [str(error)]
    for problem in problems:
        print('FAIL ' + problem)
    print('hebrew screen %d lines: %d passed, %d failed' % (FORM.height, 0 if problems else 1, 1 if problems else 0))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
