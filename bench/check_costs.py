#!/usr/bin/env python3
"""check_costs.py: what one pass of the program's check costs per KB on the DOS
program, beside a CRC-32, a Fletcher-32 and the digest the program had before, in
DOSBox at a fixed speed.

CHECKS.EXE (check_cost.cpp, built with the tests: cmake -DQORVAL_TESTS=ON) runs 8
passes of each over 30 KB of text and times them by the BIOS tick and the PIT's
count within it. A run passes over WIN.INI's bytes with the check 4 times when the
files fit in a file block of 60 KB (the backup's reading of WIN.INI, the backup as
written, the rewrite's reading of the backup, WIN.INI looked at once more before
the replace) and 7 times when they do not (the backup and the new WIN.INI are then
also read back by their digests); the script gives those figures too.

  bench/check_costs.py [--exe build/CHECKS.EXE] [--cycles 3000]
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_disk  # noqa: E402
from bench_disk import CONTROL as Y  # noqa: E402

TEXT_KB = 30
NAMES = {'digest': 'the program\'s digest (two sums modulo 2^64 - 59)',
         'crc32': 'CRC-32, a byte at a time through a 1 KB table',
         'fletcher32': 'Fletcher-32 (16-bit words, sums modulo 65535)',
         'before': 'the digest before (sums modulo 2^32, every 32 B)'}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--exe', default=os.path.join(bench_disk.TOP, 'build', 'CHECKS.EXE'))
    parser.add_argument('--cycles', type=int, default=3000)
    args = parser.parse_args()
    if not os.path.isfile(args.exe):
        sys.exit('error: no %s: build with -DQORVAL_TESTS=ON' % args.exe)
    workdir = tempfile.mkdtemp(prefix='qorval-checks-')
    try:
        disk, _ = bench_disk.make_disk(workdir)
        control = bench_disk.run_session(workdir, disk, args.exe, ['QORVAL > %sCHECKS.TXT' % Y],
                                         args.cycles)
        with open(os.path.join(control, 'CHECKS.TXT')) as f:
            rows = [line.split() for line in f if line.strip()]
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print('DOSBox cycles=fixed %d; one pass over the bytes, and the passes of a run' % args.cycles)
    print('%-50s %10s %12s %14s %14s' % ('check', 'ms per KB', 'cycles/byte', '4 passes/KB', '7 passes/KB'))
    for name, passes, elapsed in rows:
        seconds = int(elapsed) / 65536 / bench_disk.TICKS_PER_SECOND / int(passes)
        per_kb = seconds * 1000 / TEXT_KB
        print('%-50s %10.2f %12.1f %14.2f %14.2f' % (NAMES.get(name, name), per_kb,
              per_kb * args.cycles / 1024, 4 * per_kb, 7 * per_kb))


if __name__ == '__main__':
    main()
