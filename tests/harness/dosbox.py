"""dosbox.py: FAT hard-disk images built from host folders, a DOS program run in
headless DOSBox on them, and the disk read back afterwards (standard library only).

A disk is described by a host folder and a list of attributes:
  folder        files and directories with upper-case 8.3 names; a directory that
                holds only a file named `.keep` stands for an empty directory
  attributes    pairs ('+r' or '+h', 'DIR\\NAME.EXT') relative to the drive's root
A disk read back is a `tree`: a dict from the DOS path of every entry (relative to
the root, e.g. 'FONTS\\NTEXTMON.TTF') to an Entry: its bytes (None for a directory)
and its attributes as a string of letters ('r' read-only, 'h' hidden, 's' system).
"""

import os
import re
import shutil
import struct
import subprocess
import tempfile
from collections import namedtuple

SECTOR = 512
HEADS = 16
SECTORS_PER_TRACK = 63
PARTITION_START = 63                       # sectors before the partition (one track)
PARTITION_OFFSET = PARTITION_START * SECTOR  # 32256, mtools' "@@" offset
NORMAL_CYLINDERS = 17                      # 17 * 16 * 63 sectors: about 8.4 MB, FAT16
SMALL_CYLINDERS = 6                        # about 3 MB, for disk-full tests: the smallest
                                           # image DOSBox takes as a hard disk (below
                                           # 2880 KB it mounts an image as a floppy)
KEEP = '.keep'                             # marks an empty directory in a host folder
DOS_VERSION = re.compile(r'^(\d+)\.(\d+)$')
CONTROL_DRIVE = 'Y'                        # holds RUN.BAT, KEYS.TXT, OUT.TXT, EXIT.TXT

Entry = namedtuple('Entry', 'data attrs')  # data: bytes, or None for a directory
Result = namedtuple('Result', 'console exit_code')


class HarnessError(Exception):
    """A test set-up that cannot be built or run (not a failed expectation)."""


_NAME_8_3 = re.compile(r'^[A-Z0-9_$~!#%&\'(){}@^`-]{1,8}(\.[A-Z0-9_$~!#%&\'(){}@^`-]{1,3})?$')


def check_dos_path(path):
    """Refuses a relative DOS path (\\ or / separated) whose parts are not upper-case 8.3."""
    for part in re.split(r'[\\/]', path):
        if not _NAME_8_3.match(part):
            raise HarnessError('not an upper-case 8.3 DOS name: %r in %r' % (part, path))


def dos_path(relative_host_path):
    return relative_host_path.replace(os.sep, '\\')


def folder_entries(folder):
    """The DOS paths of a host folder in sorted order, parents first: (path, is_dir)."""
    entries = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        rel_root = os.path.relpath(root, folder)
        for name in dirs:
            rel = os.path.normpath(os.path.join(rel_root, name))
            check_dos_path(rel)
            entries.append((dos_path(rel), True))
        for name in sorted(files):
            if name == KEEP:
                continue
            rel = os.path.normpath(os.path.join(rel_root, name))
            check_dos_path(rel)
            entries.append((dos_path(rel), False))
    return sorted(entries, key=lambda e: e[0].split('\\'))


def read_folder(folder, attributes=()):
    """The tree a host folder describes (the expected disk)."""
    tree = {}
    for path, is_dir in folder_entries(folder):
        data = None
        if not is_dir:
            with open(os.path.join(folder, *path.split('\\')), 'rb') as f:
                data = f.read()
        tree[path] = Entry(data, '')
    for flag, path in attributes:
        if path not in tree:
            raise HarnessError('attribute %s for %s, which the disk does not hold' % (flag, path))
        tree[path] = Entry(tree[path].data, ''.join(sorted(tree[path].attrs + flag[1])))
    return tree


def parse_attributes(text):
    """Lines like '+r FONTS\\NTEXTMON.TTF' ('#' starts a comment) as (flag, path) pairs."""
    pairs = []
    for line in text.splitlines():
        line = line.split('#', 1)[0].strip()
        if not line:
            continue
        flag, _, path = line.partition(' ')
        path = path.strip().replace('/', '\\')
        if flag not in ('+r', '+h', '+s') or not path:
            raise HarnessError('bad attribute line: %r' % line)
        check_dos_path(path)
        pairs.append((flag, path))
    return pairs


# ---- Building an image ------------------------------------------------------------

def _mtools(*args):
    env = dict(os.environ, MTOOLS_SKIP_CHECK='1', MTOOLS_NO_VFAT='1')
    done = subprocess.run(args, env=env, capture_output=True)
    if done.returncode != 0:
        raise HarnessError('%s failed: %s' % (' '.join(args), done.stderr.decode(errors='replace')))
    return done.stdout.decode(errors='replace')


def _on_image(image, path=''):
    return ['-i', '%s@@%d' % (image, PARTITION_OFFSET)], '::/' + path.replace('\\', '/')


def make_image(image, cylinders=NORMAL_CYLINDERS):
    """An empty hard-disk image: an MBR with one FAT16 partition from sector 63."""
    if cylinders < SMALL_CYLINDERS:
        raise HarnessError('DOSBox mounts an image of fewer than %d cylinders as a floppy'
                           % SMALL_CYLINDERS)
    total = cylinders * HEADS * SECTORS_PER_TRACK
    size = total - PARTITION_START
    entry = struct.pack('<B3sB3sII', 0x80, b'\x01\x01\x00', 0x06, b'\xfe\xff\xff',
                        PARTITION_START, size)
    mbr = bytearray(SECTOR)
    mbr[446:462] = entry
    mbr[510:512] = b'\x55\xaa'
    with open(image, 'wb') as f:
        f.write(mbr)
        f.truncate(total * SECTOR)
    # One sector per cluster on a small disk keeps it above FAT16's 4085 clusters.
    per_cluster = ['-s', '1'] if cylinders < NORMAL_CYLINDERS else []
    done = subprocess.run(['mkfs.fat', '-F', '16', *per_cluster, '--offset', str(PARTITION_START),
                           '-h', str(PARTITION_START), '-S', str(SECTOR), image, str(size // 2)],
                          capture_output=True)
    if done.returncode != 0:
        raise HarnessError('mkfs.fat failed: ' + done.stderr.decode(errors='replace'))


def fill_image(image, folder, attributes=(), order=()):
    """Copies a host folder onto an image: the paths in `order` first, in that order
    (with their directories), then the rest in sorted order; then the attributes."""
    entries = dict(folder_entries(folder)) if folder else {}
    for path in order:
        if path not in entries:
            raise HarnessError('order names %s, which the folder does not hold' % path)
    made = set()

    def put(path):
        parts = path.split('\\')
        for i in range(1, len(parts)):
            put_dir('\\'.join(parts[:i]))
        if entries[path]:
            put_dir(path)
        elif path not in made:
            opts, target = _on_image(image, path)
            _mtools('mcopy', *opts, os.path.join(folder, *parts), target)
            made.add(path)

    def put_dir(path):
        if path not in made:
            opts, target = _on_image(image, path)
            _mtools('mmd', *opts, target)
            made.add(path)

    for path in list(order) + sorted(entries, key=lambda p: p.split('\\')):
        put(path)
    for flag, path in attributes:
        if path not in made:
            raise HarnessError('attribute %s for %s, which the disk does not hold' % (flag, path))
        opts, target = _on_image(image, path)
        _mtools('mattrib', *opts, flag, target)


def copy_onto_image(image, host_file, path):
    """Copies one host file onto the image under the DOS path `path`."""
    check_dos_path(path)
    opts, target = _on_image(image, path)
    _mtools('mcopy', '-o', *opts, host_file, target)


FILLER = 'FILLER.BIN'


def leave_free(image, free):
    """Fills the image's free space, but for about `free` bytes, with a file FILLER.BIN
    in the root (so a disk-full test needs no large fixture)."""
    opts, root = _on_image(image, '')
    listing = _mtools('mdir', *opts, root)
    found = re.search(r'([\d ]+) bytes free', listing)
    if not found:
        raise HarnessError('mdir shows no free space: %s' % listing)
    size = int(found.group(1).replace(' ', '')) - free
    if size <= 0:
        raise HarnessError('the disk has less than %d bytes free already' % free)
    filler = image + '.filler'
    with open(filler, 'wb') as f:
        f.truncate(size)
    copy_onto_image(image, filler, FILLER)
    os.remove(filler)


def build_image(image, folder, attributes=(), order=(), cylinders=NORMAL_CYLINDERS):
    make_image(image, cylinders)
    fill_image(image, folder, attributes, order)


# ---- Reading an image back ----------------------------------------------------------

def read_tree(image, leave_out=()):
    """Every entry of the image's FAT partition (see the module's doc), except the
    DOS paths in `leave_out`. Long-name entries are an error: DOS makes none."""
    with open(image, 'rb') as f:
        f.seek(PARTITION_OFFSET)
        volume = f.read()
    # The boot sector's BIOS parameter block, by byte offset.
    bytes_per_sector, per_cluster, reserved = struct.unpack_from('<HBH', volume, 11)
    fats, root_entries, total16 = struct.unpack_from('<BHH', volume, 16)
    per_fat = struct.unpack_from('<H', volume, 22)[0]
    total = total16 or struct.unpack_from('<I', volume, 32)[0]
    root_start = (reserved + fats * per_fat) * bytes_per_sector
    data_start = root_start + root_entries * 32
    cluster_size = per_cluster * bytes_per_sector
    clusters = (total * bytes_per_sector - data_start) // cluster_size
    fat = volume[reserved * bytes_per_sector:(reserved + per_fat) * bytes_per_sector]
    fat12 = clusters < 4085

    def next_cluster(n):
        if fat12:
            pair = struct.unpack_from('<H', fat, n * 3 // 2)[0]
            value = pair >> 4 if n & 1 else pair & 0xFFF
            return value if value < 0xFF8 else None
        value = struct.unpack_from('<H', fat, n * 2)[0]
        return value if value < 0xFFF8 else None

    def chain(first):
        data = b''
        n = first
        while n and n >= 2 and len(data) < len(volume):
            start = data_start + (n - 2) * cluster_size
            data += volume[start:start + cluster_size]
            n = next_cluster(n)
        return data

    tree = {}

    def walk(directory, prefix):
        for at in range(0, len(directory), 32):
            raw = directory[at:at + 32]
            if len(raw) < 32 or raw[0] == 0:
                return
            if raw[0] == 0xE5:
                continue
            attr = raw[11]
            if attr == 0x0F:
                raise HarnessError('long-name entry in %s on %s' % (prefix or '\\', image))
            if attr & 0x08:
                continue  # volume label
            name = raw[0:8].replace(b'\x05', b'\xe5', 1).rstrip(b' ').decode('cp437')
            ext = raw[8:11].rstrip(b' ').decode('cp437')
            if name in ('.', '..'):
                continue
            full = prefix + name + ('.' + ext if ext else '')
            first = struct.unpack_from('<H', raw, 26)[0]
            size = struct.unpack_from('<I', raw, 28)[0]
            letters = ''.join(l for bit, l in ((0x02, 'h'), (0x01, 'r'), (0x04, 's')) if attr & bit)
            letters = ''.join(sorted(letters))
            if attr & 0x10:
                tree[full] = Entry(None, letters)
                walk(chain(first), full + '\\')
            else:
                tree[full] = Entry(chain(first)[:size], letters)

    walk(volume[root_start:data_start], '')
    for path in leave_out:
        tree.pop(path, None)
    return tree


# ---- Running in DOSBox --------------------------------------------------------------

def _batch(lines):
    return ('\r\n'.join(lines) + '\r\n').encode('ascii')


def dos_version(text):
    match = DOS_VERSION.match(text)
    if not match:
        raise HarnessError('DOS version wants X.Y, not %r' % text)
    return int(match.group(1)), int(match.group(2))


def split_cd(cd):
    """'C:\\FONTS' as ('C', 'FONTS'); refuses anything but a full upper-case path."""
    match = re.match(r'^([A-Z]):\\(.*)$', cd)
    if not match:
        raise HarnessError('the current directory wants a full path like C:\\FONTS, not %r' % cd)
    rest = match.group(2).rstrip('\\')
    if rest:
        check_dos_path(rest)
    return match.group(1), rest


def run_dos(exe, images, workdir, cd='C:\\', path=None, dos='6.22', program='QORVAL.EXE',
            keys=b'', timeout=60, free=None):
    """Runs `exe` in headless DOSBox with the hard-disk images `images` (drive letter ->
    image file) as drives. The program is copied into the current directory `cd`
    under the file name `program` first (read_tree's leave_out should name it).
    `path` None leaves PATH unset. With `free`, the current drive is then filled
    but for about that many bytes (FILLER.BIN in its root, for read_tree's leave_out).
    Returns a Result: console bytes, exit code.
    A run that does not end within `timeout` seconds raises HarnessError."""
    major, minor = dos_version(dos)
    check_dos_path(program)
    drive, directory = split_cd(cd)
    if drive not in images:
        raise HarnessError('the current directory %s is on no drive of the run' % cd)
    copy_onto_image(images[drive], exe, directory + '\\' + program if directory else program)
    if free is not None:
        leave_free(images[drive], free)
    control = os.path.join(workdir, 'control')
    os.makedirs(control)
    with open(os.path.join(control, 'KEYS.TXT'), 'wb') as f:
        f.write(keys)
    c = CONTROL_DRIVE + ':\\'
    lines = ['@echo off', 'ver set %d %d' % (major, minor),
             'SET PATH=' + (path if path is not None else ''),
             drive + ':', 'cd \\' + directory,
             '%s < %sKEYS.TXT > %sOUT.TXT' % (program, c, c)]
    lines += ['IF ERRORLEVEL %d GOTO E%d' % (n, n) for n in range(255, -1, -1)]
    lines += ['GOTO END']
    for n in range(256):
        lines += [':E%d' % n, 'ECHO %d >%sEXIT.TXT' % (n, c), 'GOTO END']
    lines += [':END', 'exit']
    with open(os.path.join(control, 'RUN.BAT'), 'wb') as f:
        f.write(_batch(lines))
    autoexec = ['imgmount %s "%s" -size %d,%d,%d,%d -t hdd -fs fat' % (
        letter, os.path.abspath(image), SECTOR, SECTORS_PER_TRACK, HEADS,
        os.path.getsize(image) // (SECTOR * SECTORS_PER_TRACK * HEADS))
        for letter, image in sorted(images.items())]
    autoexec += ['mount %s "%s"' % (CONTROL_DRIVE, os.path.abspath(control)), c + 'RUN.BAT']
    conf = os.path.join(workdir, 'dosbox.conf')
    with open(conf, 'w') as f:
        f.write('[sdl]\nusescancodes=false\n[dosbox]\nmemsize=16\n[cpu]\ncore=normal\n'
                'cycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n'
                'tandy=off\n[sblaster]\nsbtype=none\n[gus]\ngus=false\n'
                '[midi]\nmpu401=none\n[dos]\nems=false\nkeyboardlayout=none\n'
                '[autoexec]\n' + '\n'.join(autoexec) + '\n')
    env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy', HOME=workdir)
    try:
        subprocess.run(['dosbox', '-conf', conf, '-noconsole', '-exit'], cwd=workdir, env=env,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise HarnessError('DOSBox did not end within %g s (the program hangs?)' % timeout)
    try:
        with open(os.path.join(control, 'OUT.TXT'), 'rb') as f:
            console = f.read()
        with open(os.path.join(control, 'EXIT.TXT'), 'rb') as f:
            exit_code = int(f.read().strip())
    except (OSError, ValueError) as error:
        raise HarnessError('DOSBox left no console or exit code: %s' % error)
    return Result(console, exit_code)


def run_on_folders(exe, folders, cd='C:\\', path=None, dos='6.22', program='QORVAL.EXE',
                   keys=b'', timeout=60, cylinders=NORMAL_CYLINDERS, workdir=None, free=None):
    """Builds one image per drive from `folders` (letter -> (folder, attributes, order)),
    runs the program and reads every drive back. Returns (Result, {letter: tree})."""
    own = workdir is None
    workdir = workdir or tempfile.mkdtemp(prefix='qorval-dos-')
    try:
        images = {}
        for letter, (folder, attributes, order) in folders.items():
            images[letter] = os.path.join(workdir, '%s.img' % letter)
            build_image(images[letter], folder, attributes, order,
                        cylinders if letter == 'C' else NORMAL_CYLINDERS)
        result = run_dos(exe, images, workdir, cd, path, dos, program, keys, timeout, free)
        drive, directory = split_cd(cd)
        own_file = directory + '\\' + program if directory else program
        leave_out = [own_file] + ([FILLER] if free is not None else [])
        trees = {letter: read_tree(image, leave_out if letter == drive else [])
                 for letter, image in images.items()}
        return result, trees
    finally:
        if own:
            shutil.rmtree(workdir, ignore_errors=True)
