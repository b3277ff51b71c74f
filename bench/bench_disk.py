"""bench_disk.py: the disks and DOSBox sessions the benchmarks share.

A bench disk is the sample disk (sample/C) with the six catalogue fonts from
Debian's culmus package in C:\\FONTS, and on request a lived-in WIN.INI or
NETSCAPE.INI (filler sections placed before every section the installer seeks)
and extra .TTF files that are not in the catalogue. A session runs a batch in
headless DOSBox at a fixed speed with the disk as C: and a control folder as Y:.
"""
import os
import random
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(TOP, 'tests', 'harness'))
import dosbox  # noqa: E402

CULMUS = '/usr/share/fonts/truetype/culmus'
FONTS = {'NTEXTMON': 'MiriamMonoCLM-Book.ttf', 'NTXTPRO': 'MiriamCLM-Book.ttf',
         'ELRONM': 'SimpleCLM-Medium.ttf', 'ELRONP': 'FrankRuehlCLM-Medium.ttf',
         'WEHAD': 'HadasimCLM-Regular.ttf', 'WEHM': 'KeterYG-Medium.ttf'}
TICKS_PER_SECOND = 18.2065
CONTROL = dosbox.CONTROL_DRIVE + ':\\'
WORDS = ('Window', 'Printer', 'Port', 'Colour', 'Device', 'Driver', 'Setup', 'Recent',
         'File', 'Options', 'Toolbar', 'Position', 'Font', 'Size', 'Path', 'Cache')


def filler(kilobytes, seed):
    """About `kilobytes` KB of INI sections as software leaves them in WIN.INI: a
    header, then 10 to 30 entries of 20 to 70 bytes, some with leading spaces,
    some comments, some empty lines, and one or two longer than 255 bytes."""
    rng = random.Random(seed)
    out, n = [], 0
    while sum(len(line) + 2 for line in out) < kilobytes * 1024:
        n += 1
        out.append('[%s%s %d]' % (rng.choice(WORDS), rng.choice(WORDS), n))
        for _ in range(rng.randint(10, 30)):
            kind = rng.random()
            key = rng.choice(WORDS) + str(rng.randint(0, 99))
            value = ','.join(rng.choice(WORDS) for _ in range(rng.randint(1, 9)))
            if kind < 0.05:
                out.append('; ' + value)
            elif kind < 0.1:
                out.append('')
            elif kind < 0.15:
                out.append('   %s=%s' % (key, value))
            elif kind < 0.152:
                out.append('%s=%s' % (key, 'x' * 300))
            else:
                out.append('%s=%s' % (key, value))
        out.append('')
    return ('\r\n'.join(out) + '\r\n').encode('ascii')


def make_disk(workdir, win_kb=0, netscape_kb=0, extra_ttf=0, win_line_end=b'\r\n'):
    """The bench disk as a host folder; returns (folder, bytes of the six fonts).
    `win_line_end` ends every line of WIN.INI (b'\n': as a file edited on Linux)."""
    disk = os.path.join(workdir, 'C')
    shutil.copytree(os.path.join(TOP, 'sample', 'C'), disk)
    fonts = os.path.join(disk, 'FONTS')
    os.makedirs(fonts, exist_ok=True)
    total = 0
    for base, source in FONTS.items():
        target = os.path.join(fonts, base + '.TTF')
        shutil.copy(os.path.join(CULMUS, source), target)
        total += os.path.getsize(target)
    for name, kb, seed in (('WINDOWS/WIN.INI', win_kb, 1), ('NETSCAPE/NETSCAPE.INI', netscape_kb, 2)):
        if kb:
            path = os.path.join(disk, name)
            with open(path, 'rb') as f:
                body = f.read()
            with open(path, 'wb') as f:
                f.write(filler(kb, seed) + body)
    win_ini = os.path.join(disk, 'WINDOWS', 'WIN.INI')
    with open(win_ini, 'rb') as f:
        text = f.read()
    with open(win_ini, 'wb') as f:
        f.write(text.replace(b'\r\n', win_line_end))
    rng = random.Random(3)
    names = set()
    while len(names) < extra_ttf:  # names as fonts have them: 4 to 8 letters and digits
        names.add(''.join(rng.choice('ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_')
                          for _ in range(rng.randint(4, 8))))
    names = sorted(names - set(FONTS))
    rng.shuffle(names)  # the directory holds them in the order they came
    for name in names:
        with open(os.path.join(fonts, name + '.TTF'), 'wb') as f:
            f.write(b'\0' * 64)
    return disk, total


def assemble_com(source, workdir):
    """A .COM program from a GNU assembler source, with the host's as and ld (its
    .include files beside it)."""
    base = os.path.splitext(os.path.basename(source))[0]
    obj = os.path.join(workdir, base + '.o')
    com = os.path.join(workdir, base.upper() + '.COM')
    subprocess.run(['as', '--32', '-I', os.path.dirname(os.path.abspath(source)), '-o', obj, source],
                   check=True)
    subprocess.run(['ld', '-m', 'elf_i386', '--oformat', 'binary', '-Ttext', '0x100',
                    '-e', '_start', '-o', com, obj], check=True)
    return com


def run_session(workdir, disk, exe, lines, cycles, files=(), timeout=900):
    """Builds C.img from `disk` with `exe` as C:\\FONTS\\QORVAL.EXE, puts `files`
    (host paths) into the control folder Y:, runs `lines` as Y:\\RUN.BAT in one
    DOSBox session at cycles=fixed `cycles`, and returns the control folder."""
    image = os.path.join(workdir, 'C.img')
    dosbox.build_image(image, disk)
    dosbox.copy_onto_image(image, exe, 'FONTS\\QORVAL.EXE')
    control = os.path.join(workdir, 'control')
    os.makedirs(control)
    for path in files:
        shutil.copy(path, control)
    with open(os.path.join(control, 'KEYS.TXT'), 'wb') as f:
        f.write(b'YY')
    batch = ['@echo off', 'ver set 6 22', 'SET PATH=C:\\DOS;C:\\WINDOWS;C:\\NETSCAPE',
             'c:', 'cd \\FONTS'] + lines + ['exit']
    with open(os.path.join(control, 'RUN.BAT'), 'wb') as f:
        f.write(('\r\n'.join(batch) + '\r\n').encode('ascii'))
    geometry = os.path.getsize(image) // (dosbox.SECTOR * dosbox.SECTORS_PER_TRACK * dosbox.HEADS)
    autoexec = ['imgmount c "%s" -size %d,%d,%d,%d -t hdd -fs fat' % (
                    image, dosbox.SECTOR, dosbox.SECTORS_PER_TRACK, dosbox.HEADS, geometry),
                'mount %s "%s"' % (dosbox.CONTROL_DRIVE, control), CONTROL + 'RUN.BAT']
    dosbox.run_headless(autoexec, workdir, timeout, cycles='fixed %d' % cycles)
    return control


# Puts the disk back as it was before a first run: both INI files from C:\SAVE,
# no backups, no font directory.
RESTORE = ['COPY C:\\SAVE\\WIN.INI C:\\WINDOWS\\WIN.INI > NUL',
           'COPY C:\\SAVE\\NETSCAPE.INI C:\\NETSCAPE\\NETSCAPE.INI > NUL',
           'DEL C:\\FONTS\\*.S0? > NUL', 'DEL C:\\WINDOWS\\WEBFONTS\\*.* > NUL',
           'RD C:\\WINDOWS\\WEBFONTS']
SAVE = ['MD C:\\SAVE', 'COPY C:\\WINDOWS\\WIN.INI C:\\SAVE > NUL',
        'COPY C:\\NETSCAPE\\NETSCAPE.INI C:\\SAVE > NUL']


# Sets PIT channel 0 to run down evenly once a tick (TICKS /S), so that TICKS then
# tells the time within a tick: the first line of a timed session.
FINE_TIMER = CONTROL + 'TICKS /S'


def ticks(control, name):
    """The time TICKS.COM wrote to `name`, in BIOS ticks: the tick count and, once
    FINE_TIMER has run, the part of the tick that had passed."""
    with open(os.path.join(control, name)) as f:
        words = f.read().split()
    whole = int(words[0])
    return whole + ((65536 - int(words[1])) % 65536) / 65536 if len(words) > 1 else whole


def timed_run(number, tail=''):
    """Batch lines that run QORVAL.EXE (with `tail`) through TICKS.COM's EXEC, keys
    from Y:\\KEYS.TXT, its output in Y:\\OUTn.TXT and the times just before and
    after it in Y:\\Tn.TXT (`number` n)."""
    return [CONTROL + 'TICKS QORVAL.EXE%s < %sKEYS.TXT > %sOUT%d.TXT' % (tail, CONTROL, CONTROL, number),
            'COPY %sTIME.TXT %sT%d.TXT > NUL' % (CONTROL, CONTROL, number)]


def run_seconds(control, number):
    """The seconds a run of timed_run(`number`) took, by the PIT and the BIOS tick."""
    with open(os.path.join(control, 'T%d.TXT' % number)) as f:
        words = [int(w) for w in f.read().split()]
    start, end = (t + ((65536 - c) % 65536) / 65536 for t, c in (words[0:2], words[2:4]))
    return (end - start) / TICKS_PER_SECOND
