#!/usr/bin/env python3
"""make_release.py: the DOS release of QORVAL. Writes into OUT:
  qorval-VERSION-dos.zip   QORVAL.EXE, README.TXT, FILE_ID.DIZ and APPINFO\QORVAL.LSM
  qorval-VERSION-dos.img   a 1.44 MB FAT12 floppy image holding the same files
README.TXT, FILE_ID.DIZ and QORVAL.LSM (the package description DOS software
archives and FreeDOS's package tools read) are made from the UTF-8, LF sources
beside this script: @VERSION@, @DATE@ (the release's date), @WEB@ and @SUPPORT@
(the build's web and support addresses) filled in, CP437 bytes, CR LF line ends; a
line too wide or a character without a CP437 form stops the build.

The release is reproducible: the same inputs give the same zip and image, byte for
byte. Every file and directory is dated at the release's time, SOURCE_DATE_EPOCH
when it is set, else the time of the source tree's last commit (git log -1
--format=%ct), as a UTC time of day; the volume's serial number is fixed. Needs
Debian's zip, dosfstools and mtools.

  make_release.py --exe build/QORVAL.EXE --version 1.2 --out dist
                  [--web www.qorval.example] [--support support@qorval.example]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
# The texts, each with its place in the release and the widest line it may have;
# FILE_ID.DIZ also has at most 10 lines, as BBS and archive lists show it.
TEXTS = {'README.TXT': ('README.TXT', 78, None), 'FILE_ID.DIZ': ('FILE_ID.DIZ', 45, 10),
         'QORVAL.LSM': ('APPINFO/QORVAL.LSM', 79, None)}
# The release's files, as the zip names them (the floppy holds the same paths).
FILES = ('QORVAL.EXE', 'README.TXT', 'FILE_ID.DIZ', 'APPINFO/QORVAL.LSM')
FLOPPY_KB = 1440
VOLUME_LABEL = 'QORVAL'
VOLUME_ID = '51524F56'          # a fixed serial number, so equal inputs make equal images


class ReleaseError(Exception):
    pass


def release_time():
    """The release's time, seconds since 1970: SOURCE_DATE_EPOCH, else the last
    commit's time; an even second, as DOS and zip keep the seconds in twos."""
    epoch = os.environ.get('SOURCE_DATE_EPOCH')
    if not epoch:
        done = subprocess.run(['git', '-C', TOP, 'log', '-1', '--format=%ct'],
                              capture_output=True)
        epoch = done.stdout.strip()
        if done.returncode != 0 or not epoch:
            raise ReleaseError('no git history to date the release: set SOURCE_DATE_EPOCH')
    return int(epoch) // 2 * 2


def dos_text(source, fields, columns, most_lines):
    """The bytes of a text for DOS made from its UTF-8 source, its @FIELD@s filled in."""
    with open(source, encoding='utf-8') as f:
        text = f.read()
    for field, value in fields.items():
        text = text.replace('@%s@' % field, value)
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


def _tool(*command, cwd=None, epoch=None):
    # zip and mtools write DOS times of day in the zone TZ names; mtools takes the
    # time of what it makes (a directory, the label) from SOURCE_DATE_EPOCH.
    env = dict(os.environ, MTOOLS_SKIP_CHECK='1', MTOOLS_NO_VFAT='1', TZ='UTC')
    if epoch is not None:
        env['SOURCE_DATE_EPOCH'] = str(epoch)
    done = subprocess.run(command, env=env, capture_output=True, cwd=cwd)
    if done.returncode != 0:
        raise ReleaseError('%s failed: %s' % (command[0], done.stderr.decode(errors='replace')))


def make_release(exe, version, out, web='www.qorval.example', support='support@qorval.example'):
    """Writes the zip and the floppy image into `out`; returns their paths."""
    os.makedirs(out, exist_ok=True)
    stem = os.path.join(out, 'qorval-%s-dos' % version)
    zip_file, image = os.path.abspath(stem + '.zip'), stem + '.img'
    epoch = release_time()
    fields = {'VERSION': version, 'DATE': time.strftime('%Y-%m-%d', time.gmtime(epoch)),
              'WEB': web, 'SUPPORT': support}
    staging = tempfile.mkdtemp(prefix='qorval-release-')
    try:
        os.makedirs(os.path.join(staging, 'APPINFO'))
        shutil.copyfile(exe, os.path.join(staging, 'QORVAL.EXE'))
        for source, (name, columns, most_lines) in TEXTS.items():
            with open(os.path.join(staging, name), 'wb') as f:
                f.write(dos_text(os.path.join(HERE, source), fields, columns, most_lines))
        for name in FILES + ('APPINFO',):
            os.utime(os.path.join(staging, name), (epoch, epoch))
        for path in (zip_file, image):
            if os.path.exists(path):
                os.remove(path)
        _tool('zip', '-q', '-X', '-D', zip_file, *FILES, cwd=staging)
        _tool('mkfs.fat', '-C', '-F', '12', '--invariant', '-i', VOLUME_ID, image, str(FLOPPY_KB))
        _tool('mlabel', '-i', image, '::' + VOLUME_LABEL, epoch=epoch)
        _tool('mmd', '-i', image, '::/APPINFO', epoch=epoch)
        for name in FILES:
            _tool('mcopy', '-m', '-i', image, os.path.join(staging, name), '::/' + name,
                  epoch=epoch)
    finally:
        shutil.rmtree(staging, ignore_errors=True)
    return zip_file, image


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--exe', required=True, help='QORVAL.EXE as built')
    parser.add_argument('--version', required=True)
    parser.add_argument('--out', required=True, help='the folder to write into (dist)')
    parser.add_argument('--web', default='www.qorval.example', help='the maker\'s web address')
    parser.add_argument('--support', default='support@qorval.example',
                        help='the support address')
    args = parser.parse_args()
    try:
        for path in make_release(args.exe, args.version, args.out, args.web, args.support):
            print('wrote %s' % path)
    except (ReleaseError, OSError) as error:
        sys.exit('make_release.py: %s' % error)
    return 0


if __name__ == '__main__':
    sys.exit(main())
