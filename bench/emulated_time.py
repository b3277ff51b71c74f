#!/usr/bin/env python3
"""emulated_time.py: how long QORVAL.EXE takes on a slow PC, measured in DOSBox at
a fixed speed (cycles=fixed N; 3000 is roughly a 386SX) by the BIOS tick count,
side by side in the same DOSBox session with DOS's own COPY of the same fonts.

The disk is the sample disk (sample/C) with the six catalogue fonts taken from
Debian's culmus package. Three timings: QORVAL's first run (installs everything),
its second run on the result (nothing to do), and COPY C:\\FONTS\\*.TTF into a new
directory. DOSBox answers DOS calls in its own code, so the figures are the
programs' own instructions; 1 tick is 1/18.2 s.

  bench/emulated_time.py [--exe build/QORVAL.EXE] [--cycles 3000]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(TOP, 'tests', 'harness'))
import dosbox  # noqa: E402

CULMUS = '/usr/share/fonts/truetype/culmus'
FONTS = {'NTEXTMON': 'MiriamMonoCLM-Book.ttf', 'NTXTPRO': 'MiriamCLM-Book.ttf',
         'ELRONM': 'SimpleCLM-Medium.ttf', 'ELRONP': 'FrankRuehlCLM-Medium.ttf',
         'WEHAD': 'HadasimCLM-Regular.ttf', 'WEHM': 'KeterYG-Medium.ttf'}
TICKS_PER_SECOND = 18.2065


def build_ticks(workdir):
    """TICKS.COM from ticks.S, with the host's GNU assembler and linker."""
    obj = os.path.join(workdir, 'ticks.o')
    com = os.path.join(workdir, 'TICKS.COM')
    subprocess.run(['as', '--32', '-o', obj, os.path.join(HERE, 'ticks.S')], check=True)
    subprocess.run(['ld', '-m', 'elf_i386', '--oformat', 'binary', '-Ttext', '0x100',
                    '-e', '_start', '-o', com, obj], check=True)
    return com


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--exe', default=os.path.join(TOP, 'build', 'QORVAL.EXE'))
    parser.add_argument('--cycles', type=int, default=3000)
    args = parser.parse_args()
    workdir = tempfile.mkdtemp(prefix='qorval-bench-')
    try:
        disk = os.path.join(workdir, 'C')
        shutil.copytree(os.path.join(TOP, 'sample', 'C'), disk)
        os.makedirs(os.path.join(disk, 'FONTS'), exist_ok=True)
        total = 0
        for base, source in FONTS.items():
            target = os.path.join(disk, 'FONTS', base + '.TTF')
            shutil.copy(os.path.join(CULMUS, source), target)
            total += os.path.getsize(target)
        image = os.path.join(workdir, 'C.img')
        dosbox.build_image(image, disk)
        dosbox.copy_onto_image(image, args.exe, 'FONTS\\QORVAL.EXE')
        control = os.path.join(workdir, 'control')
        os.makedirs(control)
        shutil.copy(build_ticks(workdir), os.path.join(control, 'TICKS.COM'))
        with open(os.path.join(control, 'KEYS.TXT'), 'wb') as f:
            f.write(b'YY')
        y = dosbox.CONTROL_DRIVE + ':\\'
        lines = ['@echo off', 'ver set 6 22', 'SET PATH=C:\\DOS;C:\\WINDOWS;C:\\NETSCAPE',
                 'c:', 'cd \\FONTS', y + 'TICKS > %sT0.TXT' % y,
                 'QORVAL < %sKEYS.TXT > %sOUT1.TXT' % (y, y), y + 'TICKS > %sT1.TXT' % y,
                 'QORVAL < %sKEYS.TXT > %sOUT2.TXT' % (y, y), y + 'TICKS > %sT2.TXT' % y,
                 'MD C:\\COPIED', 'COPY C:\\FONTS\\*.TTF C:\\COPIED > NUL',
                 y + 'TICKS > %sT3.TXT' % y, 'exit']
        with open(os.path.join(control, 'RUN.BAT'), 'wb') as f:
            f.write(('\r\n'.join(lines) + '\r\n').encode('ascii'))
        conf = os.path.join(workdir, 'dosbox.conf')
        geometry = os.path.getsize(image) // (dosbox.SECTOR * dosbox.SECTORS_PER_TRACK * dosbox.HEADS)
        with open(conf, 'w') as f:
            f.write('[cpu]\ncore=normal\ncycles=fixed %d\n[mixer]\nnosound=true\n'
                    '[autoexec]\nimgmount c "%s" -size %d,%d,%d,%d -t hdd -fs fat\n'
                    'mount %s "%s"\n%sRUN.BAT\n'
                    % (args.cycles, image, dosbox.SECTOR, dosbox.SECTORS_PER_TRACK,
                       dosbox.HEADS, geometry, dosbox.CONTROL_DRIVE, control, y))
        env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy', HOME=workdir)
        subprocess.run(['dosbox', '-conf', conf, '-noconsole', '-exit'], env=env,
                       capture_output=True, timeout=600, check=False)
        ticks = [int(open(os.path.join(control, 'T%d.TXT' % n)).read()) for n in range(4)]
        seconds = [(b - a) / TICKS_PER_SECOND for a, b in zip(ticks, ticks[1:])]
        print('DOSBox cycles=fixed %d, six fonts of %d bytes in all' % (args.cycles, total))
        print('QORVAL first run (installs all six):  %6.2f s' % seconds[0])
        print('QORVAL second run (nothing to do):    %6.2f s' % seconds[1])
        print('COPY C:\\FONTS\\*.TTF (the baseline):   %6.2f s' % seconds[2])
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == '__main__':
    main()
