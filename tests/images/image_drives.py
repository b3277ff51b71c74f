#!/usr/bin/env python3
"""image_drives.py: drives compared by what they are. One volume mapped under two
letters (one image twice, an image and the loop device on it, one folder twice) is
refused before anything is written: exit 64, one line naming both, the Try line,
every byte as it was. Two volumes of one file are two drives: partition 1 of an
image as C: and partition 2 as D:, or a loop device on partition 2 beside
partition 1 of its backing file, install as one drive would (fsck.fat -n clean on
both). A block device is a drive as an image file is: a loop device on the whole
disk takes its partitions as @1 and @2.

The loop device cases need root and losetup; they are skipped, with a line that
says so, where either is missing.

  image_drives.py --host build/qorval
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'harness'))
import image  # noqa: E402
from image_kinds import FIXTURE, MTOOLS_ENV, SECTOR, fill, mbr_disk, mkfs  # noqa: E402
from tally import Tally  # noqa: E402

PARTITION = 8192  # sectors of each of the two partitions
FIRST, SECOND = 63 * SECTOR, (63 + PARTITION) * SECTOR


def two_partitions(work):
    """An image of two FAT16 partitions: WINDOWS, NETSCAPE and DOS on the first, the
    fonts on the second (FONTS)."""
    path = os.path.join(work, 'two.img')
    mbr_disk(path, 63 + 2 * PARTITION, [(0x06, 63, PARTITION), (0x06, 63 + PARTITION, PARTITION)])
    for start in (63, 63 + PARTITION):
        mkfs(path, start, PARTITION, '-F', '16', '-s', '1')
    system, fonts = os.path.join(work, 'system'), os.path.join(work, 'fonts')
    shutil.copytree(FIXTURE, system, ignore=shutil.ignore_patterns('FONTS'))
    shutil.copytree(os.path.join(FIXTURE, 'FONTS'), os.path.join(fonts, 'FONTS'))
    fill(path, FIRST, system)
    fill(path, SECOND, fonts)
    return path


def digest(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


class LoopDevice:
    """A loop device on `length` bytes of a file from `offset`, detached at the end."""

    def __init__(self, path, offset, length):
        self.name = subprocess.run(['losetup', '-f', '--show', '-o', str(offset), '--sizelimit',
                                    str(length), path], capture_output=True, text=True,
                                   check=True).stdout.strip()

    def __enter__(self):
        return self.name

    def __exit__(self, *exc):
        subprocess.run(['losetup', '-d', self.name], capture_output=True)


def loop_devices_missing():
    """Why loop devices cannot be used here, or None."""
    if os.geteuid() != 0:
        return 'needs root (losetup)'
    if not shutil.which('losetup') or not os.path.exists('/dev/loop-control'):
        return 'needs losetup and /dev/loop-control'
    return None


def run(qorval, drives, keys, cd='D:\\FONTS'):
    options = []
    for letter, target in drives:
        options += ['--drive', '%s=%s' % (letter, target)]
    return subprocess.run([qorval] + options + ['--cd', cd, '--path', 'C:\\DOS;C:\\WINDOWS',
                                                '--console', 'raw'],
                          input=keys, capture_output=True, timeout=60)


def check_refused(qorval, drives, watched):
    """One volume under two letters: refused as a usage mistake, nothing written."""
    before = {path: digest(path) for path in watched}
    done = run(qorval, drives, b'Y')
    lines = done.stderr.decode(errors='replace').splitlines()
    problems = []
    first, second = ['--drive %s=%s' % d for d in drives[:2]]
    if (done.returncode != 64 or done.stdout or len(lines) != 2 or
            lines[0] != 'qorval: %s and %s are one volume: map it under one drive letter'
            % (first, second) or not lines[1].startswith("Try 'qorval --help'")):
        problems.append('exit %d, stdout %r, stderr %r' % (done.returncode, done.stdout[:100], lines))
    problems += ['%s changed' % p for p in watched if digest(p) != before[p]]
    return problems


def check_installed(qorval, drives, path, offsets):
    """Two volumes: the install runs as on one drive and both stay clean."""
    done = run(qorval, drives, b'Y')
    problems = []
    if done.returncode != 0 or b'Done' not in done.stdout:
        problems.append('exit %d, %r, %r' % (done.returncode, done.stdout[-120:], done.stderr))
    for offset in offsets:
        try:
            image.check_volume(path, offset)
        except image.HarnessError as error:
            problems.append(str(error))
    listing = subprocess.run(['mdir', '-i', '%s@@%d' % (path, FIRST), '::/WINDOWS/WEBFONTS'],
                             env=MTOOLS_ENV, capture_output=True).stdout
    if b'NTEXTMON TTF' not in listing:
        problems.append('no WEBFONTS\\NTEXTMON.TTF on C:')
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--host', required=True, help='the host edition (build/qorval)')
    args = parser.parse_args()
    qorval = os.path.abspath(args.host)
    session = tempfile.mkdtemp(prefix='qorval-image-drives-')
    tally = Tally('image drives')

    def fresh():
        return two_partitions(tempfile.mkdtemp(dir=session))

    try:
        path = fresh()
        tally.report('one image twice: its first FAT partition and @1',
                     check_refused(qorval, [('C', path), ('D', path + '@1')], [path]))
        folder = os.path.join(session, 'folder')
        shutil.copytree(FIXTURE, folder)
        tally.report('one folder twice', check_refused(qorval, [('C', folder), ('D', folder + '/.')],
                                                       [os.path.join(folder, 'WINDOWS', 'WIN.INI')]))
        path = fresh()
        tally.report('two partitions of one image',
                     check_installed(qorval, [('C', path + '@1'), ('D', path + '@2')], path,
                                     [FIRST, SECOND]))
        missing = loop_devices_missing()
        if missing:
            print('skipped: the loop device cases (%s)' % missing)
            return tally.close()
        path = fresh()
        with LoopDevice(path, FIRST, PARTITION * SECTOR) as loop:
            tally.report('a loop device and its backing file',
                         check_refused(qorval, [('C', loop), ('D', path + '@1')], [path]))
            tally.report('a loop device and its backing file, the other way round',
                         check_refused(qorval, [('C', path), ('D', loop)], [path]))
        with LoopDevice(path, SECOND, PARTITION * SECTOR) as loop:
            tally.report('a loop device on partition 2 beside partition 1 of its file',
                         check_installed(qorval, [('C', path + '@1'), ('D', loop)], path,
                                         [FIRST, SECOND]))
        path = fresh()
        with LoopDevice(path, 0, (63 + 2 * PARTITION) * SECTOR) as loop:
            tally.report('a loop device on the whole disk, partitions 1 and 2',
                         check_installed(qorval, [('C', loop + '@1'), ('D', loop + '@2')], path,
                                         [FIRST, SECOND]))
    finally:
        shutil.rmtree(session, ignore_errors=True)
    return tally.close()


if __name__ == '__main__':
    sys.exit(main())
