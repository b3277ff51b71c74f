"""image.py: the image backend. The host edition run straight on FAT hard-disk images
(built as dosbox.py builds them for DOSBox, hidden files and full disks included),
each drive given as `--drive L=IMAGE`; the images read back as trees, and every one
must pass `fsck.fat -n` after the run, whatever the run did.

  run(binary, setup, workdir) -> Result    (the same call as dosbox.py's and host.py's)
"""

import os
import subprocess

import dosbox
from disk import HarnessError, Result, dos_version, program_file
from host import PROGRAM_PLACEHOLDER, run_edition, tail_options


def check_volume(image, offset=dosbox.PARTITION_OFFSET):
    """Raises HarnessError unless `fsck.fat -n` finds the FAT volume at `offset` clean."""
    with open(image, 'rb') as f:
        f.seek(offset)
        volume = f.read()
    copy = image + '.volume'
    with open(copy, 'wb') as f:
        f.write(volume)
    try:
        done = subprocess.run(['fsck.fat', '-n', copy], capture_output=True)
    finally:
        os.remove(copy)
    text = (done.stdout + done.stderr).decode(errors='replace')
    # A clean volume: the version line and the summary line, nothing between them.
    if done.returncode != 0 or len(text.strip().splitlines()) != 2:
        raise HarnessError('fsck.fat -n finds %s unclean:\n%s' % (image, text))


def run(binary, setup, workdir):
    """Runs the host edition on the drives of `setup` (see disk.py), built as FAT
    images under `workdir`. The program's placeholder (host.py's) is put in the current
    directory first and left out when read back; with `setup.free` the current drive
    is filled but for about that many bytes (FILLER.BIN, left out too)."""
    tail_options(setup.args)
    dos_version(setup.dos)
    drive, own = program_file(setup)
    images = {}
    for letter, disk in setup.drives.items():
        if disk.image is not None:
            raise HarnessError('drive %s: a ready-made image is for DOSBox runs' % letter)
        images[letter] = os.path.join(workdir, '%s.img' % letter)
        dosbox.build_image(images[letter], disk.folder, disk.attributes, disk.order,
                           dosbox.CYLINDERS[disk.size])
    placeholder = os.path.join(workdir, 'PROGRAM')
    with open(placeholder, 'wb') as f:
        f.write(PROGRAM_PLACEHOLDER)
    dosbox.copy_onto_image(images[drive], placeholder, own)
    leave_out = {letter: [] for letter in images}
    leave_out[drive].append(own)
    if setup.free is not None:
        dosbox.leave_free(images[drive], setup.free)
        leave_out[drive].append(dosbox.FILLER)
    done = run_edition(binary, images, setup)
    for image in images.values():
        check_volume(image)
    trees = {letter: dosbox.read_tree(image, leave_out[letter]) for letter, image in images.items()}
    return Result(done.stdout, done.returncode, trees, done.errors)
