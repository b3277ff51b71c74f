#!/usr/bin/env python3
"""volume_check.py: the host edition's check of a FAT volume before its first change,
beside fsck.fat -n. Each case is a small volume with files and a directory, damaged
the way a cut-short or interleaved write damages one (or not damaged at all); the
run must refuse the volume (exit 65), in one line that names the repair, exactly
when fsck.fat -n finds it unclean, and leave it as it was.

The large volumes are sparse files of an empty FAT32 written here: a legal one of
128 GB in 512-byte clusters (a FAT of 1 GB) is taken, and boot sectors whose
figures no formatter makes (a 2 TB file claiming 4.2 G clusters, ...) are refused
with exit 65 and a line that names the figure; every run under a limit of 128 MB of
address space (prlimit), which a check that holds the FAT or a map of it whole
does not fit in.

  volume_check.py --host build/qorval
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'harness'))
from image_kinds import MTOOLS_ENV, OPTIONS  # noqa: E402
from tally import Tally  # noqa: E402

SECTOR = 512


class Volume:
    """A bare FAT volume in a file, read and patched through its boot sector's
    layout. Files are made with mtools (ONE.TXT of 3 clusters, TWO.TXT of 1, SUB\\
    with IN.TXT)."""

    def __init__(self, path, fat32):
        self.path = path
        size = ['-F', '32', '-C', path, '36000'] if fat32 else ['-C', path, '1440']
        subprocess.run(['mkfs.fat', '-s', '1'] + size, check=True, capture_output=True)
        with open(path, 'rb') as f:
            self.boot = f.read(SECTOR)
        per_fat16, self.bits = struct.unpack_from('<H', self.boot, 22)[0], 12
        per_fat = per_fat16 or struct.unpack_from('<I', self.boot, 36)[0]
        if not per_fat16:
            self.bits = 32
        reserved, fats, entries = struct.unpack_from('<H', self.boot, 14)[0], self.boot[16], \
            struct.unpack_from('<H', self.boot, 17)[0]
        self.fats = [(reserved + n * per_fat) * SECTOR for n in range(fats)]
        self.root = (reserved + fats * per_fat) * SECTOR
        self.data = self.root + entries * 32
        for name, size in (('ONE.TXT', 3 * SECTOR), ('TWO.TXT', 100)):
            self.put(name, b'x' * size)
        subprocess.run(['mmd', '-i', path, '::/SUB'], env=MTOOLS_ENV, check=True)
        self.put('SUB/IN.TXT', b'in')

    def put(self, name, data):
        host = self.path + '.file'
        with open(host, 'wb') as f:
            f.write(data)
        subprocess.run(['mcopy', '-i', self.path, host, '::/' + name], env=MTOOLS_ENV, check=True)
        os.remove(host)

    def patch(self, at, data):
        with open(self.path, 'r+b') as f:
            f.seek(at)
            f.write(data)

    def read(self, at, count):
        with open(self.path, 'rb') as f:
            f.seek(at)
            return f.read(count)

    def entry(self, name):
        """The byte position of a short name's entry in the root."""
        at = self.root
        while True:
            if self.read(at, 11) == name:
                return at
            at += 32

    def first_cluster(self, entry):
        low, = struct.unpack('<H', self.read(entry + 26, 2))
        high, = struct.unpack('<H', self.read(entry + 20, 2))
        return low | (high << 16 if self.bits == 32 else 0)

    def cluster_at(self, cluster):
        return self.data + (cluster - 2) * self.boot[13] * SECTOR

    def set_fat(self, cluster, value, copies=None):
        """Sets a FAT entry in every FAT (or in the copies numbered in `copies`)."""
        for n, start in enumerate(self.fats):
            if copies is not None and n not in copies:
                continue
            if self.bits == 32:
                self.patch(start + 4 * cluster, struct.pack('<I', value))
                continue
            at = start + cluster * 3 // 2
            pair, = struct.unpack('<H', self.read(at, 2))
            pair = (pair & 0x000F) | (value << 4) if cluster & 1 else (pair & 0xF000) | value
            self.patch(at, struct.pack('<H', pair))


# (what, damage) with damage(volume) changing the volume; None: left as it is.
def lost(v):
    v.set_fat(200, 0xFFF)


def fats_differ(v):
    v.set_fat(200, 0xFFF, copies=[1])


def chain_into_free(v):
    v.set_fat(v.first_cluster(v.entry(b'ONE     TXT')) + 1, 0)


def shared_cluster(v):
    one, two = v.entry(b'ONE     TXT'), v.entry(b'TWO     TXT')
    lost_cluster = v.first_cluster(two)
    v.patch(two + 26, v.read(one + 26, 2))
    v.set_fat(lost_cluster, 0)


def size_past_chain(v):
    v.patch(v.entry(b'TWO     TXT') + 28, struct.pack('<I', 5 * SECTOR))


def dot_elsewhere(v):
    sub = v.cluster_at(v.first_cluster(v.entry(b'SUB        ')))
    v.patch(sub + 26, struct.pack('<H', 300))


def empty_directory_cluster(v):
    v.patch(v.cluster_at(v.first_cluster(v.entry(b'SUB        '))), bytes(SECTOR))


def bad_name(v):
    v.patch(v.entry(b'TWO     TXT') + 1, b'*')


def dirty(v):
    flags = 65 if v.bits == 32 else 37
    v.patch(flags, bytes([v.read(flags, 1)[0] | 1]))


def free_count(v):
    info = struct.unpack_from('<H', v.boot, 48)[0] * SECTOR
    v.patch(info + 488, struct.pack('<I', 12345))


def duplicate_entry(v):
    """Two entries of one name in the root: TWO.TXT's entry renamed ONE.TXT."""
    v.patch(v.entry(b'TWO     TXT'), b'ONE     TXT')


def deleted_and_label(v):
    subprocess.run(['mdel', '-i', v.path, '::/TWO.TXT'], env=MTOOLS_ENV, check=True)
    subprocess.run(['mlabel', '-i', v.path, '::LABEL'], env=MTOOLS_ENV, check=True)


# (what, FAT32 rather than FAT12, the damage, whether the volume is then clean)
CASES = [
    ('an undamaged volume', False, None, True),
    ('a deleted entry and a volume label', False, deleted_and_label, True),
    ('an undamaged FAT32 volume', True, None, True),
    ('clusters in use that no file holds', False, lost, False),
    ('FAT copies that differ', False, fats_differ, False),
    ('a chain that runs into a free cluster', False, chain_into_free, False),
    ('a cluster two files hold', False, shared_cluster, False),
    ('a size past the end of the chain', False, size_past_chain, False),
    ('a "." entry that points elsewhere', False, dot_elsewhere, False),
    ('a directory cluster of zeros', False, empty_directory_cluster, False),
    ('a name no FAT volume holds', False, bad_name, False),
    ('two entries of one name in a directory', False, duplicate_entry, False),
    ('the dirty bit', False, dirty, False),
    ('a wrong FAT32 free count', True, free_count, False),
    ('FAT32: clusters in use that no file holds', True, lambda v: v.set_fat(500, 0x0FFFFFFF), False),
]


def check(qorval, fat32, damage, expected, work):
    path = os.path.join(work, 'volume.img')
    volume = Volume(path, fat32)
    if damage:
        damage(volume)
    done = subprocess.run(['fsck.fat', '-n', path], capture_output=True)
    clean = done.returncode == 0 and len(done.stdout.decode().strip().splitlines()) == 2
    before = open(path, 'rb').read()
    run = subprocess.run([qorval, '--drive', 'C=' + path] + OPTIONS[2:], input=b'N',
                         capture_output=True, timeout=60)
    refused = run.returncode == 65 and b'is not clean' in run.stderr
    problems = [] if clean == expected else ['fsck.fat -n finds it %s' % ('clean' if clean else 'unclean')]
    if refused == clean:
        problems.append('fsck.fat -n finds it %s, the run %s it: exit %d, %r'
                        % ('clean' if clean else 'unclean', 'refuses' if refused else 'takes',
                           run.returncode, run.stderr[:200]))
    if refused and b'fsck.fat -a ' + path.encode() not in run.stderr:
        problems.append('the refusal names no repair: %r' % run.stderr)
    if open(path, 'rb').read() != before:
        problems.append('the volume changed')
    return problems


# ---- Large volumes ------------------------------------------------------------------

MEMORY_LIMIT = 128 * 1024 * 1024  # bytes of address space for each run


def sparse_fat32(path, total_bytes, per_cluster=1):
    """An empty FAT32 volume of `total_bytes` in a sparse file, as mkfs.fat lays it out
    (32 reserved sectors, the FSInfo sector at 1, a backup boot sector at 6, two FATs,
    the root directory in cluster 2), written without writing its FATs' zeros. Its
    boot sector, for a hostile case to patch."""
    total = total_bytes // SECTOR
    reserved, fats, fat_sectors = 32, 2, 1
    while True:
        clusters = (total - reserved - fats * fat_sectors) // per_cluster
        needed = ((clusters + 2) * 4 + SECTOR - 1) // SECTOR
        if needed <= fat_sectors:
            break
        fat_sectors = needed
    boot = bytearray(SECTOR)
    boot[0:11] = b'\xeb\x58\x90MSWIN4.1'
    # 11: sector bytes, sectors a cluster, reserved, FATs, root entries, sectors
    # (16-bit), media, FAT sectors (16-bit), sectors a track, heads, hidden, sectors
    struct.pack_into('<HBHBHHBHHHII', boot, 11, SECTOR, per_cluster, reserved, fats, 0, 0,
                     0xF8, 0, 63, 255, 0, total)
    # 36: FAT sectors, flags, version, root cluster, FSInfo sector, backup boot sector
    struct.pack_into('<IHHIHH', boot, 36, fat_sectors, 0, 0, 2, 1, 6)
    boot[64], boot[66] = 0x80, 0x29
    boot[71:90] = b'NO NAME    FAT32   '
    boot[510:512] = b'\x55\xaa'
    info = bytearray(SECTOR)
    struct.pack_into('<I', info, 0, 0x41615252)
    struct.pack_into('<III', info, 484, 0x61417272, clusters - 1, 3)  # free count, next free
    struct.pack_into('<I', info, 508, 0xAA550000)
    fat = struct.pack('<III', 0x0FFFFFF8, 0x0FFFFFFF, 0x0FFFFFFF)
    with open(path, 'wb') as f:
        f.truncate(total * SECTOR)
        for sector, data in ((0, boot), (1, info), (6, boot), (7, info), (reserved, fat),
                             (reserved + fat_sectors, fat)):
            f.seek(sector * SECTOR)
            f.write(data)
    return boot


def patched(boot, at, fmt, value):
    boot = bytearray(boot)
    struct.pack_into(fmt, boot, at, value)
    return boot


GB = 1024 ** 3

# (what, bytes of the sparse file, the patch of its boot sector (boot -> boot) or None,
#  words of the refusal, or None when the volume is taken)
LARGE = [
    ('a legal 128 GB FAT32 of 512-byte clusters', 128 * GB, None, None),
    ('a 2 TB file claiming 4.2 G clusters', 2048 * GB - SECTOR,
     lambda b: patched(patched(b, 32, '<I', 0xFFFFFFFF), 36, '<I', 0x02000000),
     '4227858399 clusters, more than a FAT32 volume holds'),
    ('fewer sectors than its FATs take', 1 * GB, lambda b: patched(b, 32, '<I', 1000),
     '1000 sectors, fewer than its FATs and root directory take'),
    ('a FAT too small for its clusters', 1 * GB, lambda b: patched(b, 36, '<I', 1000),
     'a FAT of 512000 bytes for'),
    ('a root directory outside the volume', 1 * GB, lambda b: patched(b, 44, '<I', 0x0FFFFFF0),
     'its root directory at cluster 268435440'),
    ('a FAT32 with a FAT16 root directory', 1 * GB, lambda b: patched(b, 17, '<H', 512),
     '512 root directory entries'),
]


def check_large(qorval, size, patch, words, work):
    path = os.path.join(work, 'large.img')
    try:
        boot = sparse_fat32(path, size)
    except OSError as error:
        print('skipped: no sparse file of %d bytes here (%s)' % (size, error))
        return []
    if patch:
        with open(path, 'r+b') as f:
            f.write(patch(boot))
    limit = '--as=%d' % MEMORY_LIMIT
    done = subprocess.run(['prlimit', limit, qorval, '--drive', 'C=' + path, '--console', 'raw'],
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    err = done.stderr.decode(errors='replace')
    if words is None:
        # Taken: the run goes on to the listing, and ends as it does without WIN.INI.
        if done.returncode != 1 or b'*.ttf' not in done.stdout.lower():
            return ['exit %d, %r: want the volume taken' % (done.returncode, err[:300])]
        return []
    if done.returncode != 65 or 'boot sector no formatter makes (' + words not in err:
        return ['exit %d, %r: want 65 and %r' % (done.returncode, err[:300], words)]
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--host', required=True, help='the host edition (build/qorval)')
    args = parser.parse_args()
    qorval = os.path.abspath(args.host)
    session = tempfile.mkdtemp(prefix='qorval-volume-check-')
    tally = Tally('volume check')
    try:
        for what, fat32, damage, clean in CASES:
            tally.report(what, check(qorval, fat32, damage, clean, tempfile.mkdtemp(dir=session)))
        for what, size, patch, words in LARGE:
            tally.report(what, check_large(qorval, size, patch, words, tempfile.mkdtemp(dir=session)))
    finally:
        shutil.rmtree(session, ignore_errors=True)
    return tally.close()


if __name__ == '__main__':
    sys.exit(main())
