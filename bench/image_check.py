#!/usr/bin/env python3
"""image_check.py: the host edition's check of a large FAT volume before its first
change. The volume is an empty FAT32 of 128 GB in 512-byte clusters (264 million
clusters, two FATs of 1 GB each) in a sparse file, as tests/images/volume_check.py
writes it; the run finds no WIN.INI on it, so its time is the check's and the
listing of the root's. The figures: the median wall time of the `qorval` process over
the runs, and the largest resident memory of any process of a run (qorval or one of
its mtools commands, as wait4 reports it). With --host OLD, the same for another
build beside it.

  bench/image_check.py [--qorval build/qorval] [--host OLD] [--runs 3] [--gigabytes 128]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'images'))
from volume_check import sparse_fat32  # noqa: E402


def measured(qorval, image):
    """(seconds, largest resident memory in KB, exit code) of one run."""
    started = time.perf_counter()
    process = subprocess.Popen([qorval, '--drive', 'C=' + image, '--console', 'raw'],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - started
    process.returncode = os.waitstatus_to_exitcode(status)
    return elapsed, usage.ru_maxrss, process.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--qorval', default=os.path.join(ROOT, 'build', 'qorval'))
    parser.add_argument('--host', help='another build of qorval, measured beside it')
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--gigabytes', type=int, default=128)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix='qorval-bench-check-')
    try:
        image = os.path.join(work, 'large.img')
        sparse_fat32(image, args.gigabytes * 1024 ** 3)
        measured(args.qorval, image)  # the FATs' pages in the cache for every run alike
        builds = [('this build', args.qorval)] + ([('--host', args.host)] if args.host else [])
        for what, qorval in builds:
            runs = [measured(os.path.abspath(qorval), image) for _ in range(args.runs)]
            codes = sorted({code for _, _, code in runs})
            print('%s: %d GB FAT32 of 512-byte clusters: %.2f s (median of %d), %d KB at most, '
                  'exit %s' % (what, args.gigabytes, statistics.median(t for t, _, _ in runs),
                               args.runs, max(m for _, m, _ in runs), codes))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
