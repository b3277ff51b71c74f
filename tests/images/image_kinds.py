#!/usr/bin/env python3
"""image_kinds.py: the host edition on each kind of disk image it takes, and on the
kinds it refuses, and on a volume that fills up.

Every kind in KINDS gets the same small disk (the scenario windows-first-install's
before/) on its FAT volume; `qorval --drive C=IMAGE[@N]` with the key Y must print
the same bytes, end with the same code and leave the same files as the same run on a
drive folder; the bytes outside the volume (other partitions, a VHD footer) stay as
they were, and fsck.fat -n finds the volume clean. A run that changes nothing (the
answer N, a second install, a Ctrl-Break at the prompt) leaves the image's bytes
as they were, and no host copies behind. Every file in REFUSED gets its exit code
(65 an image it cannot use, 66 one that is not there, 75 one in use) and one line
on standard error that names what is wrong (for an image that is not raw, the
qemu-img command that converts it into a file that does not exist yet; for one
that is not clean, the repair), and is left unchanged.
The full-floppy runs install on a floppy with little room left, for a range of free
space: each run ends in 0 or runtime error 101 (or 3, when the font directory found
no room), WIN.INI is its old or its new self, its backup is whole once it is new,
and the volume is clean.

  image_kinds.py --host build/qorval
"""

import argparse
import filecmp
import hashlib
import os
import select
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'harness'))
import image  # noqa: E402
from tally import Tally  # noqa: E402

SECTOR = 512
FIXTURE = os.path.join(HERE, '..', 'scenarios', 'windows-first-install', 'before')
OPTIONS = ['--cd', 'C:\\FONTS', '--path', 'C:\\DOS;C:\\WINDOWS', '--console', 'raw']
MTOOLS_ENV = dict(os.environ, MTOOLS_SKIP_CHECK='1', MTOOLS_NO_VFAT='1', MTOOLSRC='/dev/null')


def tool(*command):
    done = subprocess.run(command, capture_output=True, env=MTOOLS_ENV)
    if done.returncode != 0:
        raise RuntimeError('%s: %s' % (' '.join(command), done.stderr.decode(errors='replace')))
    return done.stdout.decode(errors='replace')


# ---- Building images ----------------------------------------------------------------------

def mbr_disk(path, total_sectors, entries):
    """A disk with an MBR; entries are (type, first sector, sectors)."""
    mbr = bytearray(SECTOR)
    for i, (kind, first, count) in enumerate(entries):
        mbr[446 + 16 * i:462 + 16 * i] = struct.pack('<B3sB3sII', 0, b'\xfe\xff\xff', kind,
                                                     b'\xfe\xff\xff', first, count)
    mbr[510:512] = b'\x55\xaa'
    with open(path, 'wb') as f:
        f.write(mbr)
        f.truncate(total_sectors * SECTOR)


def write_sector(path, sector, data):
    with open(path, 'r+b') as f:
        f.seek(sector * SECTOR)
        f.write(data)


def mkfs(path, first, count, *fat):
    tool('mkfs.fat', *fat, '--offset', str(first), '-h', str(first), path, str(count // 2))


def fill(path, offset, folder=FIXTURE):
    where = '%s@@%d' % (path, offset)
    for root, dirs, files in os.walk(folder):
        rel = os.path.relpath(root, folder)
        target = '::/' + ('' if rel == '.' else rel + '/')
        for name in sorted(dirs):
            tool('mmd', '-i', where, target + name)
        for name in sorted(files):
            if name != '.keep':
                tool('mcopy', '-i', where, os.path.join(root, name), target + name)


def mbr_fat16(work):
    path = os.path.join(work, 'fat16.img')
    mbr_disk(path, 63 + 16384, [(0x06, 63, 16384)])
    mkfs(path, 63, 16384, '-F', '16', '-s', '1')
    return path, '', 63 * SECTOR


def mbr_fat32(work):
    path = os.path.join(work, 'fat32.img')
    count = 72000  # one sector a cluster: above FAT32's least 65525 clusters
    mbr_disk(path, 2048 + count, [(0x0C, 2048, count)])
    mkfs(path, 2048, count, '-F', '32', '-s', '1')
    return path, '', 2048 * SECTOR


def second_partition(work):
    """Two FAT16 partitions: the run is on the second (@2); the first, with files of
    its own, must stay as it was."""
    path = os.path.join(work, 'two.img')
    mbr_disk(path, 63 + 2 * 8192, [(0x06, 63, 8192), (0x06, 63 + 8192, 8192)])
    mkfs(path, 63, 8192, '-F', '16', '-s', '1')
    mkfs(path, 63 + 8192, 8192, '-F', '16', '-s', '1')
    fill(path, 63 * SECTOR)
    return path, '@2', (63 + 8192) * SECTOR


def logical_partition(work):
    """An extended partition holding one logical FAT16 drive, partition 5."""
    path = os.path.join(work, 'logical.img')
    mbr_disk(path, 63 + 63 + 8192, [(0x05, 63, 63 + 8192)])
    ebr = bytearray(SECTOR)
    ebr[446:462] = struct.pack('<B3sB3sII', 0, b'\xfe\xff\xff', 0x06, b'\xfe\xff\xff', 63, 8192)
    ebr[510:512] = b'\x55\xaa'
    write_sector(path, 63, ebr)
    mkfs(path, 126, 8192, '-F', '16', '-s', '1')
    return path, '@5', 126 * SECTOR


def floppy(work):
    path = os.path.join(work, 'floppy.img')
    tool('mkfs.fat', '-C', path, '1440')
    return path, '', 0


def fixed_vhd(work):
    raw, _, offset = mbr_fat16(work)
    path = os.path.join(work, 'fixed.vhd')
    tool('qemu-img', 'convert', '-f', 'raw', '-O', 'vpc', '-o', 'subformat=fixed', raw, path)
    return path, '', offset


# (what, builder): the builder makes an empty volume and returns (image, suffix, offset).
KINDS = [
    ('MBR hard disk, FAT16', mbr_fat16),
    ('MBR hard disk, FAT32', mbr_fat32),
    ('the second of two partitions', second_partition),
    ('a logical partition', logical_partition),
    ('1.44 MB floppy, FAT12', floppy),
    ('fixed VHD', fixed_vhd),
]


def converted(fmt, *options):
    def build(work):
        raw, _, _ = mbr_fat16(work)
        path = os.path.join(work, 'disk.' + fmt)
        tool('qemu-img', 'convert', '-f', 'raw', '-O', fmt, *options, raw, path)
        return path, ''
    return build


def suffixed(suffix):
    def build(work):
        return mbr_fat16(work)[0], suffix
    return build


def locked(work):
    """A raw image another program holds a lock on, as QEMU does on a disk it runs
    (a lock taken by a child that sleeps until the test is over)."""
    path = mbr_fat16(work)[0]
    holder = subprocess.Popen([sys.executable, '-c',
                               'import fcntl, sys, time\n'
                               'f = open(sys.argv[1], "rb")\n'
                               'fcntl.lockf(f, fcntl.LOCK_SH)\n'
                               'print("held", flush=True)\n'
                               'time.sleep(60)\n', path], stdout=subprocess.PIPE)
    holder.stdout.readline()
    HOLDERS.append(holder)
    return path, ''


HOLDERS = []  # the lock holders, ended after the run


def held_open(work, mode='r+b', user=()):
    """A raw image another program has open (for writing by default) without a lock,
    as 86Box, PCem and DOSBox's imgmount have the disks they run; `user`, the command
    prefix that runs it as another user."""
    path = mbr_fat16(work)[0]
    if user:
        for folder in (os.path.dirname(work), work):
            os.chmod(folder, 0o755)
        os.chmod(path, 0o666)
    holder = subprocess.Popen(list(user) + [sys.executable, '-c',
                               'import sys, time\n'
                               'f = open(sys.argv[1], sys.argv[2])\n'
                               'print("open", flush=True)\n'
                               'time.sleep(60)\n', path, mode], stdout=subprocess.PIPE)
    holder.stdout.readline()
    HOLDERS.append(holder)
    return path, ''


def held_open_by_nobody(work):
    """The same, the program another user's (seen when the run is root's)."""
    return held_open(work, user=['setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups'])


def qcow2_beside_raw(work):
    """A qcow2 image beside the raw file its name would convert to: the hint names
    another."""
    path, suffix = converted('qcow2')(work)
    open(os.path.join(work, 'disk.img'), 'wb').close()
    return path, suffix


def oversized_partition(work):
    """Two partitions, the first holding a volume that claims twice its room (into the
    second, whose boot sector mkfs writes afterwards): refused on @1."""
    path = os.path.join(work, 'overlap.img')
    mbr_disk(path, 63 + 2 * 4096, [(0x06, 63, 4096), (0x06, 63 + 4096, 4096)])
    mkfs(path, 63, 8192, '-F', '16', '-s', '1')
    mkfs(path, 63 + 4096, 4096, '-F', '12')
    return path, '@1'


def covering_vhd_footer(work):
    """A fixed VHD of a bare volume whose boot sector claims the footer's sector too."""
    path = os.path.join(work, 'floppy.vhd')
    tool('mkfs.fat', '-C', path, '1440')
    footer = bytearray(SECTOR)
    footer[0:8] = b'conectix'
    footer[60:64] = struct.pack('>I', 2)  # 60: disk type, fixed
    with open(path, 'ab') as f:
        f.write(footer)
    write_sector(path, 0, patched_total(path, 2881))
    return path, ''


def cut_short(work):
    """A floppy image whose file ends before its volume does."""
    path = os.path.join(work, 'short.img')
    tool('mkfs.fat', '-C', path, '1440')
    os.truncate(path, 1400 * 1024)
    return path, ''


def patched_total(path, sectors):
    """The boot sector of a bare volume with its 16-bit sector count (19) set."""
    with open(path, 'rb') as f:
        boot = bytearray(f.read(SECTOR))
    boot[19:21] = struct.pack('<H', sectors)
    return bytes(boot)


def fifo(work):
    path = os.path.join(work, 'disk.img')
    os.mkfifo(path)
    return path, ''


def lost_clusters(work):
    """A volume left as a cut-short write leaves it: clusters marked in use that no
    file holds (the FAT entries of clusters 100 and 101, in both FATs)."""
    path = os.path.join(work, 'floppy.img')
    tool('mkfs.fat', '-C', path, '1440')
    with open(path, 'r+b') as f:
        for fat in (1, 10):  # the FATs start at sectors 1 and 10 of a 1.44 MB floppy
            f.seek(fat * SECTOR + 150)  # the 12-bit entries 100 and 101: 3 bytes from 150
            f.write(b'\x65\xf0\xff')
    return path, ''


def not_an_image(work):
    path = os.path.join(work, 'notes.txt')
    with open(path, 'wb') as f:
        f.write(b'not a disk\r\n' * 100)
    return path, ''


# (what, builder returning (file, suffix), exit code, words the one line must hold;
#  {work} stands for the builder's folder, {holder} for the holding process's number)
REFUSED = [
    ('dynamic VHD', converted('vpc'), 65, ['dynamic VHD', 'qemu-img convert -O raw']),
    ('qcow2', converted('qcow2'), 65,
     ['qcow2', 'qemu-img convert -O raw {work}/disk.qcow2 {work}/disk.img']),
    ('qcow2 beside a disk.img', qcow2_beside_raw, 65,
     ['qemu-img convert -O raw {work}/disk.qcow2 {work}/disk-raw.img']),
    ('VDI', converted('vdi'), 65, ['VDI', 'qemu-img convert -O raw']),
    ('VMDK', converted('vmdk'), 65, ['VMDK', 'qemu-img convert -O raw']),
    ('no partition 3', suffixed('@3'), 66, ['no partition 3']),
    ('a file that is no disk image', not_an_image, 65, ['not a folder, nor a FAT disk image']),
    ('an image another program holds locked', locked, 75, ['another program holds the image locked']),
    ('an image another program has open for writing', held_open, 75,
     ['the image is open for writing in python3, process {holder} ']),
] + ([
    ('an image another user\'s program has open for writing, the run root\'s', held_open_by_nobody,
     75, ['the image is open for writing in python3, process {holder} ']),
] if os.geteuid() == 0 and shutil.which('setpriv') else []) + [
    ('a volume larger than its partition', oversized_partition, 65,
     ['the FAT volume of partition 1 claims 4194304 bytes but partition 1 holds 2097152']),
    ('a volume over the VHD footer', covering_vhd_footer, 65,
     ['its FAT volume claims 1475072 bytes but the image before its VHD footer holds 1474560']),
    ('a volume longer than the file', cut_short, 65, ['but the file holds 1433600']),
    ('a FIFO', fifo, 65, ['not a folder, nor a disk image (a FIFO)']),
    ('an unclean volume', lost_clusters, 65,
     ['its FAT volume is not clean (2 clusters in use that no file holds)', 'fsck.fat -a']),
]


# ---- Checks -------------------------------------------------------------------------------

def until_prompt(process):
    """Reads the running program's output until its question (Y/N) shows, for at
    most 30 s; True when it did."""
    shown, deadline = b'', time.monotonic() + 30
    while b'(Y/N)' not in shown and time.monotonic() < deadline:
        if select.select([process.stdout], [], [], 1)[0]:
            more = process.stdout.read1(4096)
            if not more:
                break
            shown += more
    return b'(Y/N)' in shown


def run(qorval, drive, keys=b'Y', timeout=60):
    return subprocess.run([qorval, '--drive', 'C=' + drive] + OPTIONS, input=keys,
                          capture_output=True, timeout=timeout)


def digest_outside(path, offset, length):
    h = hashlib.sha256()
    with open(path, 'rb') as f:
        h.update(f.read(offset))
        f.seek(offset + length)
        h.update(f.read())
    return h.hexdigest()


def volume_length(path, offset):
    with open(path, 'rb') as f:
        f.seek(offset)
        boot = f.read(SECTOR)
    total = struct.unpack_from('<H', boot, 19)[0] or struct.unpack_from('<I', boot, 32)[0]
    return total * struct.unpack_from('<H', boot, 11)[0]


def read_back(path, offset, work):
    """The files of a volume, copied out by mtools into a new folder."""
    back = os.path.join(work, 'back')
    os.makedirs(back)
    tool('mcopy', '-s', '-n', '-i', '%s@@%d' % (path, offset), '::/*', back + '/')
    return back


def same_folders(a, b):
    """The differences between two folder trees, as lines."""
    out = []
    compared = filecmp.dircmp(a, b)
    out += ['only on the folder: ' + n for n in compared.left_only]
    out += ['only on the image: ' + n for n in compared.right_only]
    out += ['differs: ' + n for n in filecmp.cmpfiles(a, b, compared.common_files, shallow=False)[1]]
    for sub in compared.common_dirs:
        out += same_folders(os.path.join(a, sub), os.path.join(b, sub))
    return out


def folder_run(qorval, work):
    folder = os.path.join(work, 'folder')
    shutil.copytree(FIXTURE, folder)
    return run(qorval, folder), folder


def check_kind(qorval, build, reference, work):
    done_folder, folder = reference
    path, suffix, offset = build(work)
    fill(path, offset)
    length = volume_length(path, offset)
    outside = digest_outside(path, offset, length)
    done = run(qorval, path + suffix)
    problems = []
    if done.stdout != done_folder.stdout:
        problems.append('the console differs from the run on a folder')
    if done.returncode != done_folder.returncode or done.stderr != done_folder.stderr:
        problems.append('exit %d, stderr %r' % (done.returncode, done.stderr))
    if digest_outside(path, offset, length) != outside:
        problems.append('bytes outside the volume changed')
    try:
        image.check_volume(path, offset)
    except image.HarnessError as error:
        problems.append(str(error))
    problems += same_folders(folder, read_back(path, offset, work))
    return problems


def digest_of(path):
    """The file's digest; a FIFO, which has no bytes to keep, is its kind."""
    if stat.S_ISFIFO(os.stat(path).st_mode):
        return 'a FIFO'
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def check_refused(qorval, build, code, words, work):
    path, suffix = build(work)
    before = digest_of(path)
    try:
        done = run(qorval, path + suffix, timeout=10)
    except subprocess.TimeoutExpired:
        return ['no end within 10 s']
    lines = done.stderr.decode(errors='replace').splitlines()
    problems = []
    if done.returncode != code or done.stdout or len(lines) != 1:
        problems.append('exit %d, stdout %r, stderr %r: want %d, nothing and one line'
                        % (done.returncode, done.stdout, lines, code))
    holder = str(HOLDERS[-1].pid) if HOLDERS else ''
    words = [w.format(work=work, holder=holder) for w in words]
    problems += ['the line lacks %r: %r' % (w, lines[:1]) for w in words if w not in lines[0]]
    if digest_of(path) != before:
        problems.append('the file changed')
    while HOLDERS:
        holder = HOLDERS.pop()
        holder.kill()
        holder.wait()
    return problems


def check_read_only_holder(qorval, work):
    """An image another program only reads (a viewer, a backup) is taken."""
    path, _ = held_open(work, 'rb')
    fill(path, 63 * SECTOR)
    done = run(qorval, path, b'N')
    for holder in HOLDERS:
        holder.kill()
        holder.wait()
    HOLDERS.clear()
    return [] if done.returncode == 0 else ['exit %d, %r' % (done.returncode, done.stderr)]


def check_untouched(qorval, work):
    """A run that changes nothing does not write the image: the answer N, and a
    second install that finds everything in place."""
    path, _, offset = mbr_fat16(work)
    fill(path, offset)

    def state():
        with open(path, 'rb') as f:
            return hashlib.sha256(f.read()).hexdigest(), os.stat(path).st_mtime_ns

    problems = []
    for keys, what in ((b'N', 'the answer N'), (b'Y', None), (b'Y', 'a second install')):
        before = state()
        done = run(qorval, path, keys)
        if done.returncode != 0:
            problems.append('%s: exit %d' % (what or 'the install', done.returncode))
        if what and state() != before:
            problems.append('%s wrote the image' % what)
    return problems


def check_break(qorval, work):
    """A Ctrl-Break (SIGINT) at the Y/N prompt ends the run at once: the image as it
    was, no host copies left behind in TMPDIR."""
    path, _, offset = mbr_fat16(work)
    fill(path, offset)
    with open(path, 'rb') as f:
        before = hashlib.sha256(f.read()).hexdigest()
    temporary = os.path.join(work, 'tmp')
    os.makedirs(temporary)
    process = subprocess.Popen([qorval, '--drive', 'C=' + path] + OPTIONS, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, env=dict(os.environ, TMPDIR=temporary))
    prompted = until_prompt(process)
    process.send_signal(signal.SIGINT)
    code = process.wait(timeout=30)
    process.stdin.close()
    process.stdout.close()
    problems = [] if prompted else ['no prompt came']
    with open(path, 'rb') as f:
        if hashlib.sha256(f.read()).hexdigest() != before:
            problems.append('the image changed')
    if code != 0:
        problems.append('exit %d' % code)
    if os.listdir(temporary):
        problems.append('left in TMPDIR: %s' % os.listdir(temporary))
    return problems


def check_full(qorval, free, reference, work):
    """One install on a floppy left with about `free` bytes."""
    path, _, _ = floppy(work)
    fill(path, 0)
    listing = tool('mdir', '-i', path, '::/')
    room = int(listing.split(' bytes free')[0].split('\n')[-1].replace(' ', ''))
    filler = os.path.join(work, 'FILLER.BIN')
    with open(filler, 'wb') as f:
        f.truncate(room - free)
    tool('mcopy', '-i', path, filler, '::/FILLER.BIN')
    done = run(qorval, path)
    problems = []
    try:
        image.check_volume(path, 0)
    except image.HarnessError as error:
        problems.append(str(error))
    back = read_back(path, 0, work)
    # A font directory that finds no room is not made (DOS refuses it with 5, as it
    # refuses a name that is taken), which ends the run there, before a font is
    # copied.
    no_directory = done.returncode == 5 and not os.path.isdir(os.path.join(back, 'WINDOWS', 'WEBFONTS'))
    if done.returncode not in (0, 101) and not no_directory:
        problems.append('exit %d' % done.returncode)
    if done.returncode and not done.stdout.endswith(b'Runtime error %03d at ' % done.returncode
                                                    + done.stdout.split(b' at ')[-1]):
        problems.append('no runtime error line: %r' % done.stdout[-60:])
    old = open(os.path.join(FIXTURE, 'WINDOWS', 'WIN.INI'), 'rb').read()
    new = open(os.path.join(reference[1], 'WINDOWS', 'WIN.INI'), 'rb').read()
    win_ini = open(os.path.join(back, 'WINDOWS', 'WIN.INI'), 'rb').read()
    if win_ini not in (old, new):
        problems.append('WIN.INI is neither old nor new (%d bytes)' % len(win_ini))
    backup = os.path.join(back, 'FONTS', 'WIN.S00')
    if os.path.exists(backup) and open(backup, 'rb').read() != old and win_ini == new:
        problems.append('WIN.INI is new but its backup is not whole')
    return problems, done.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--host', required=True, help='the host edition (build/qorval)')
    args = parser.parse_args()
    qorval = os.path.abspath(args.host)
    session = tempfile.mkdtemp(prefix='qorval-image-kinds-')
    tally = Tally('image kinds')
    report = tally.report

    try:
        reference = folder_run(qorval, tempfile.mkdtemp(dir=session))
        if reference[0].returncode != 0:
            sys.exit('error: the run on a folder fails: %r' % (reference[0],))
        for what, build in KINDS:
            report(what, check_kind(qorval, build, reference, tempfile.mkdtemp(dir=session)))
        report('no change, no write', check_untouched(qorval, tempfile.mkdtemp(dir=session)))
        report('Ctrl-Break at the prompt', check_break(qorval, tempfile.mkdtemp(dir=session)))
        for what, build, code, words in REFUSED:
            report('refused: ' + what, check_refused(qorval, build, code, words,
                                                     tempfile.mkdtemp(dir=session)))
        report('an image another program has open for reading only',
               check_read_only_holder(qorval, tempfile.mkdtemp(dir=session)))
        codes = set()
        for free in range(0, 12 * 512 + 1, 512):
            problems, code = check_full(qorval, free, reference, tempfile.mkdtemp(dir=session))
            codes.add(code)
            report('full floppy, %d bytes free: exit %d' % (free, code), problems)
        report('the full floppies end both ways (0 and 101)',
               [] if {0, 101} <= codes else ['exit codes %s' % sorted(codes)])
    finally:
        shutil.rmtree(session, ignore_errors=True)
    return tally.close()


if __name__ == '__main__':
    sys.exit(main())
