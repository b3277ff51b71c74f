#!/usr/bin/env python3
"""dos_calls.py: what QORVAL.EXE asks of DOS, and how much of its memory it uses.

COUNT21.COM (count21.S, the project's own, built on the fly with the host's as
and ld) hooks INT 21h, fills free memory with A5h, runs a program through EXEC
and writes the calls by function and the bytes every read and write moved, and
the program's memory block after it ended. In one DOSBox session on the bench
disk (the sample with the six fonts) it runs QORVAL.EXE's first run (answered Y)
its second run and then the uninstall (QORVAL /U, answered Y), and as the baseline DOS's own COPY of the same six fonts and
two INI files, run by COMMAND.COM under the counter. DOSBox's COMMAND.COM is
native code that makes no INT 21h calls for COPY, so the baseline also gives the
calls a DOS COPY makes at the least for the same files in 60 KB reads and writes:
a search, and per file an open, a create, the reads and writes, the date (5701h)
and two closes.

From the memory block and the linker map: the deepest use of the stack (the
lowest byte below the stack top that is no longer A5h) and the heap's high-water
mark.

  bench/dos_calls.py [--exe build/QORVAL.EXE] [--map build/QORVAL.map] [--win-kb N]
                     [--baseline OLD.EXE]

With --baseline, another QORVAL.EXE (e.g. the build of an earlier commit) runs the
same three runs in a session of its own, and the calls of each run are given side
by side, by function.
"""
import argparse
import collections
import os
import re
import shutil
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_disk  # noqa: E402
from bench_disk import CONTROL as Y  # noqa: E402

NAMES = {0x07: 'key read (07h)', 0x1A: 'set DTA (1Ah)', 0x19: 'current drive (19h)',
         0x30: 'DOS version (30h)', 0x39: 'make directory (39h)', 0x3C: 'create (3Ch)',
         0x3D: 'open (3Dh)', 0x3E: 'close (3Eh)', 0x3F: 'read (3Fh)', 0x40: 'write (40h)',
         0x41: 'delete (41h)', 0x43: 'attributes (43h)', 0x44: 'device control (44h)',
         0x47: 'current directory (47h)', 0x48: 'allocate (48h)', 0x49: 'free (49h)',
         0x4A: 'resize (4Ah)', 0x4C: 'exit (4Ch)', 0x4E: 'find first (4Eh)',
         0x4F: 'find next (4Fh)', 0x56: 'rename (56h)', 0x57: 'file date (57h)',
         0x60: 'full path (60h)', 0x68: 'commit (68h)', 0x25: 'set vector (25h)',
         0x35: 'get vector (35h)', 0x33: 'break state (33h)', 0x42: 'seek (42h)',
         0x36: 'free space (36h)', 0x5B: 'create new (5Bh)'}
LARGE = 2048  # a text block: a transfer beyond it is a font copy


def read_counts(path):
    with open(path, 'rb') as f:
        data = f.read()
    calls = struct.unpack_from('<256I', data)
    log_count, psp, paragraphs = struct.unpack_from('<3H', data, 1024)
    log = [struct.unpack_from('<BBH', data, 1030 + 4 * k) for k in range(log_count)]
    return calls, log, psp, paragraphs


def report_calls(title, calls, log, trace):
    total = sum(calls)
    print('%s: %d INT 21h calls' % (title, total))
    if trace:
        print('  in order: ' + ' '.join('%02X' % f + ('' if m == 0xFFFF else ':%d' % m) for f, _, m in log))
    for function, n in enumerate(calls):
        if n:
            print('  %-26s %6d' % (NAMES.get(function, '%02Xh' % function), n))
    log = [entry for entry in log if entry[0] in (0x3F, 0x40)]
    console = [moved for function, handle, moved in log if function == 0x40 and handle == 1]
    files = [(function, moved) for function, handle, moved in log if handle > 2]
    large = [moved for _, moved in files if moved > LARGE]
    print('  console writes: %d, %d bytes' % (len(console), sum(console)))
    print('  file reads and writes: %d, %d bytes' % (len(files), sum(m for _, m in files)))
    if large:
        print('  of them over %d bytes: %d, %.1f KB a call on average, largest %d bytes'
              % (LARGE, len(large), sum(large) / len(large) / 1024, max(large)))
    return total


def map_symbols(path):
    symbols = {}
    with open(path) as f:
        for line in f:
            found = re.match(r'\s+0x([0-9a-f]+)\s+(__\w+) = ', line)
            if found:
                symbols[found.group(2)] = int(found.group(1), 16)
    return symbols


def report_memory(title, path, symbols):
    with open(path, 'rb') as f:
        block = f.read()
    data = (16 + symbols['__code_paragraphs']) * 16  # DS:0 within the block
    heap_start, heap_end, stack_top = (symbols[k] for k in ('__heap_start', '__heap_end', '__stack_top'))
    stack = block[data + heap_end:data + stack_top]
    untouched = len(stack) - len(stack.lstrip(b'\xa5'))
    heap = block[data + heap_start:data + heap_end]
    used_heap = len(heap.rstrip(b'\xa5'))
    print('%s: stack %d of %d bytes used (deepest point), heap %d of %d bytes (high-water mark)'
          % (title, len(stack) - untouched, len(stack), used_heap, len(heap)))


def compare(control, before):
    """The calls of each run of this program and of the baseline, by function."""
    for title, name in (('first run', 'FIRST.BIN'), ('second run', 'SECOND.BIN'),
                        ('QORVAL /U after them', 'UNDO.BIN')):
        now, _, _, _ = read_counts(os.path.join(control, name))
        then, _, _, _ = read_counts(os.path.join(before, name))
        print('%s: %d INT 21h calls, the baseline %d (the 4 vector sets not counted: %d and %d)'
              % (title, sum(now), sum(then), sum(now) - now[0x25], sum(then) - then[0x25]))
        for function in range(256):
            if now[function] or then[function]:
                print('  %-26s %6d %6d' % (NAMES.get(function, '%02Xh' % function),
                                           now[function], then[function]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--exe', default=os.path.join(bench_disk.TOP, 'build', 'QORVAL.EXE'))
    parser.add_argument('--map', default=None)
    parser.add_argument('--win-kb', type=int, default=0, help='WIN.INI filler, as in emulated_time.py')
    parser.add_argument('--extra-ttf', type=int, default=0)
    parser.add_argument('--cycles', type=int, default=30000)
    parser.add_argument('--trace', action='store_true', help='list every call in order')
    parser.add_argument('--baseline', help='another QORVAL.EXE: its calls side by side')
    args = parser.parse_args()
    map_path = args.map or os.path.splitext(args.exe)[0] + '.map'
    workdir = tempfile.mkdtemp(prefix='qorval-calls-')
    try:
        counter = bench_disk.assemble_com(os.path.join(bench_disk.HERE, 'count21.S'), workdir)
        disk, total = bench_disk.make_disk(workdir, args.win_kb, 0, args.extra_ttf)
        lines = ['%sCOUNT21 QORVAL.EXE < %sKEYS.TXT > %sOUT1.TXT' % (Y, Y, Y),
                 'COPY %sCOUNTS.BIN %sFIRST.BIN > NUL' % (Y, Y),
                 'COPY %sMEMORY.BIN %sMEMORY1.BIN > NUL' % (Y, Y),
                 '%sCOUNT21 QORVAL.EXE < %sKEYS.TXT > %sOUT2.TXT' % (Y, Y, Y),
                 'COPY %sCOUNTS.BIN %sSECOND.BIN > NUL' % (Y, Y),
                 'COPY %sMEMORY.BIN %sMEMORY2.BIN > NUL' % (Y, Y),
                 '%sCOUNT21 QORVAL.EXE /U < %sKEYS.TXT > %sOUT3.TXT' % (Y, Y, Y),
                 'COPY %sCOUNTS.BIN %sUNDO.BIN > NUL' % (Y, Y),
                 'COPY %sMEMORY.BIN %sMEMORY3.BIN > NUL' % (Y, Y),
                 'MD C:\\COPIED',
                 '%sCOUNT21 Z:\\COMMAND.COM /C COPY C:\\FONTS\\*.TTF C:\\COPIED > NUL' % Y,
                 'COPY %sCOUNTS.BIN %sCOPY.BIN > NUL' % (Y, Y)]
        control = bench_disk.run_session(workdir, disk, args.exe, lines, args.cycles, [counter])
        print('bench disk: the sample with six fonts of %d bytes%s' % (
            total, ', WIN.INI with %d KB of filler' % args.win_kb if args.win_kb else ''))
        for title, name in (('QORVAL first run', 'FIRST.BIN'), ('QORVAL second run', 'SECOND.BIN'),
                            ('QORVAL /U after them', 'UNDO.BIN'), ('COPY C:\\FONTS\\*.TTF (the baseline)', 'COPY.BIN')):
            calls, log, _, _ = read_counts(os.path.join(control, name))
            report_calls(title, calls, log, args.trace)
        sizes = [os.path.getsize(os.path.join(disk, *path.split('/'))) for path in
                 ['FONTS/%s.TTF' % base for base in bench_disk.FONTS] + ['WINDOWS/WIN.INI', 'NETSCAPE/NETSCAPE.INI']]
        least = 1 + len(sizes) + sum(5 + size // 61440 + 1 + -(-size // 61440) for size in sizes)
        print('COPY of the six fonts and both INI files in 60 KB calls, at the least: %d calls' % least)
        for title, name in (('first run', 'MEMORY1.BIN'), ('second run', 'MEMORY2.BIN'),
                            ('the uninstall', 'MEMORY3.BIN')):
            report_memory(title, os.path.join(control, name), map_symbols(map_path))
        if args.baseline:
            other = os.path.join(workdir, 'baseline')
            os.makedirs(other)
            disk, _ = bench_disk.make_disk(other, args.win_kb, 0, args.extra_ttf)
            before = bench_disk.run_session(other, disk, os.path.abspath(args.baseline), lines,
                                            args.cycles, [counter])
            compare(control, before)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == '__main__':
    main()
