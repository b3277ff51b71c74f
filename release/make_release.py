#!/usr/bin/env python3
"""make_release.py: the DOS release of QORVAL. Writes into OUT:
  qorval-VERSION-dos.zip   QORVAL.EXE, README.TXT and FILE_ID.DIZ
  qorval-VERSION-dos.img   a 1.44 MB FAT12 floppy image holding the same files
README.TXT and FILE_ID.DIZ are made from the UTF-8, LF sources beside this script:
@VERSION@ filled in, CP437 bytes, CR LF line ends; a line too wide or a character
without a CP437 form stops the build. Needs Debian's zip, dosfstools and mtools.

  make_release.py --exe build/QORVAL.EXE --version 1.2 --out dist
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The texts for the DOS user and the widest line each may have; FILE_ID.DIZ also
# has at most 10 lines, as BBS and archive lists show it.
TEXTS = {'README.TXT': (78, None), 'FILE_ID.DIZ': (45, 10)}
FILES = ('QORVAL.EXE', 'README.TXT', 'FILE_ID.DIZ')
FLOPPY_KB = 1440
VOLUME_LABEL = 'QORVAL'
VOLUME_ID = '51524F56'          # a fixed serial number, so equal inputs make equal images


class ReleaseError(Exception):
    pass


def dos_text(source, version, columns, most_lines):
    """The bytes of a text for DOS made from its UTF-8 source."""
    with open(source, encoding='utf-8') as f:
        text = f.read().replace('@VERSION@', version)
    lines = text.split('\n')
    if lines[-1] == '':
        lines.pop()
    name = os.path.basename(source)
    if most_lines is not None and len(lines) > most_lines:
        raise ReleaseError('%s has %d lines, at most %d' % (name, len(lines), most_lines))
    out = b''
    for number, line in enumerate(lines, 1):
        if len(line) > columns:
            raise ReleaseError('%s:%d is %d columns wide, at most %d'
                               % (name, number, len(line), columns))
        if any(ord(c) < 0x20 or ord(c) == 0x7F for c in line):
            raise ReleaseError('%s:%d holds a control character' % (name, number))
        try:
            out += line.encode('cp437') + b'\r\n'
        except UnicodeEncodeError as error:
            raise ReleaseError('%s:%d: no CP437 form for %r' % (name, number, error.object[error.start]))
    return out


def _tool(*command):
    env = dict(os.environ, MTOOLS_SKIP_CHECK='1', MTOOLS_NO_VFAT='1')
    done = subprocess.run(command, env=env, capture_output=True)
    if done.returncode != 0:
        raise ReleaseError('%s failed: %s' % (command[0], done.stderr.decode(errors='replace')))


def make_release(exe, version, out):
    """Writes the zip and the floppy image into `out`; returns their paths."""
    os.makedirs(out, exist_ok=True)
    stem = os.path.join(out, 'qorval-%s-dos' % version)
    zip_file, image = stem + '.zip', stem + '.img'
    staging = tempfile.mkdtemp(prefix='qorval-release-')
    try:
        shutil.copyfile(exe, os.path.join(staging, 'QORVAL.EXE'))
        for name, (columns, most_lines) in TEXTS.items():
            with open(os.path.join(staging, name), 'wb') as f:
                f.write(dos_text(os.path.join(HERE, name), version, columns, most_lines))
        staged = [os.path.join(staging, name) for name in FILES]
        for path in (zip_file, image):
            if os.path.exists(path):
                os.remove(path)
        _tool('zip', '-q', '-X', '-j', '-D', zip_file, *staged)
        _tool('mkfs.fat', '-C', '-F', '12', '-n', VOLUME_LABEL, '-i', VOLUME_ID,
              image, str(FLOPPY_KB))
        _tool('mcopy', '-m', '-i', image, *staged, '::/')
    finally:
        shutil.rmtree(staging, ignore_errors=True)
    return zip_file, image


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--exe', required=True, help='QORVAL.EXE as built')
    parser.add_argument('--version', required=True)
    parser.add_argument('--out', required=True, help='the folder to write into (dist)')
    args = parser.parse_args()
    try:
        for path in make_release(args.exe, args.version, args.out):
            print('wrote %s' % path)
    except (ReleaseError, OSError) as error:
        sys.exit('make_release.py: %s' % error)
    return 0


if __name__ == '__main__':
    sys.exit(main())
