#!/usr/bin/env python3
"""profile.py: where QORVAL.EXE's first run spends its emulated time, by function.

SAMPLE.COM (sample.S, built on the fly) runs QORVAL.EXE's first run (answered Y)
on a bench disk in DOSBox at a fixed speed with the timer at about 2,000
interrupts a second, and notes at each one the offset of the interrupted
instruction in the program's code segment, or that it was outside (DOS, the
BIOS: DOSBox's own code). The offsets are named by the functions of
build/QORVAL.elf (the same link with its symbols: `cmake --build build --target
QORVAL_symbols`, which this script runs).

  bench/profile.py [--exe build/QORVAL.EXE] [--win-kb N] [--netscape-kb N] [--runs N]
                   [--top N] [--cycles 3000] [--lines] [--line-end crlf|lf|cr]

With --runs N the first run is made N times (the disk put back between runs, as
emulated_time.py does) and the samples of all of them counted together.
"""
import argparse
import bisect
import collections
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_disk  # noqa: E402
from bench_disk import CONTROL as Y  # noqa: E402


def functions(elf):
    """(offset, name) of the code's symbols, sorted."""
    out = subprocess.run(['nm', '-n', '-C', elf], capture_output=True, text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        parts = line.split(' ', 2)
        if len(parts) == 3 and parts[1] in 'tT':
            found.setdefault(int(parts[0], 16), parts[2].split('(')[0].replace('.lto_priv', ''))
    return sorted(found.items())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--exe', default=os.path.join(bench_disk.TOP, 'build', 'QORVAL.EXE'))
    parser.add_argument('--win-kb', type=int, default=60)
    parser.add_argument('--netscape-kb', type=int, default=0)
    parser.add_argument('--runs', type=int, default=1)
    parser.add_argument('--cycles', type=int, default=3000)
    parser.add_argument('--top', type=int, default=30)
    parser.add_argument('--lines', action='store_true', help='the busiest offsets as well')
    parser.add_argument('--line-end', choices=('crlf', 'lf', 'cr'), default='crlf',
                        help="what ends WIN.INI's lines")
    args = parser.parse_args()
    build = os.path.dirname(os.path.abspath(args.exe))
    subprocess.run(['cmake', '--build', build, '--target', 'QORVAL_symbols'], check=True,
                   capture_output=True)
    elf = os.path.join(build, 'QORVAL.elf')
    code = subprocess.run(['objcopy', '-O', 'binary', '-j', '.text', elf, '/dev/stdout'],
                          capture_output=True, check=True).stdout
    with open(args.exe, 'rb') as f:
        exe = f.read()
    if len(code) != struct.unpack_from('<H', exe, 0x0E)[0] * 16:  # initial SS: the code's paragraphs
        sys.exit('%s is not the code of %s: build both again' % (elf, args.exe))
    symbols = functions(elf)
    starts = [offset for offset, _ in symbols]
    workdir = tempfile.mkdtemp(prefix='qorval-profile-')
    try:
        sampler = bench_disk.assemble_com(os.path.join(bench_disk.HERE, 'sample.S'), workdir)
        line_end = {'crlf': b'\r\n', 'lf': b'\n', 'cr': b'\r'}[args.line_end]
        disk, _ = bench_disk.make_disk(workdir, args.win_kb, args.netscape_kb, 0, line_end)
        run = ['%sSAMPLE QORVAL.EXE < %sKEYS.TXT > %sOUT.TXT' % (Y, Y, Y),
               'COPY %sSAMPLES.BIN %sS%%d.BIN > NUL' % (Y, Y)]
        lines = list(bench_disk.SAVE)
        for k in range(args.runs):
            lines += [run[0], run[1] % k] + bench_disk.RESTORE
        control = bench_disk.run_session(workdir, disk, args.exe, lines, args.cycles, [sampler])
        counts, outside = [0] * 32768, 0
        for k in range(args.runs):
            with open(os.path.join(control, 'S%d.BIN' % k), 'rb') as f:
                data = f.read()
            counts = [a + b for a, b in zip(counts, struct.unpack_from('<32768H', data))]
            outside += struct.unpack_from('<I', data, 65536)[0]
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    inside = sum(counts)
    total = inside + outside
    by_function = collections.Counter()
    for k, n in enumerate(counts):
        if n:
            at = bisect.bisect_right(starts, 2 * k) - 1
            by_function[symbols[at][1] if at >= 0 else '?'] += n
    print('WIN.INI filler %d KB, NETSCAPE.INI filler %d KB, cycles=fixed %d, %d run(s): %d samples '
          '(%.3f s a run at 2,002 a second), %.1f %% outside the program (DOS, BIOS)'
          % (args.win_kb, args.netscape_kb, args.cycles, args.runs, total,
             total / 2002.0 / args.runs, 100.0 * outside / max(total, 1)))
    for name, n in by_function.most_common(args.top):
        print('%6.1f %%  %6d  %s' % (100.0 * n / total, n, name))
    if args.lines:
        print('busiest offsets:')
        for k in sorted(range(len(counts)), key=lambda k: -counts[k])[:args.top]:
            at = bisect.bisect_right(starts, 2 * k) - 1
            print('  %04X  %6d  %s' % (2 * k, counts[k], symbols[at][1] if at >= 0 else '?'))


if __name__ == '__main__':
    main()
