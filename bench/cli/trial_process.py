"""How the trials run the program: the varelto-cli named on the command line (or
build/varelto-cli), in C.UTF-8 whatever the caller's LC_ALL, its output captured.

  from trial_process import CLI, ENV, run, names
  run(["save", "Seed"], folder)            # a CompletedProcess, in that folder
  names("varelto.dat", folder)             # the names `list` prints, in file order
"""

import os
import subprocess
import sys

CLI = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/varelto-cli")
ENV = dict(os.environ, LANG="C.UTF-8")
ENV.pop("LC_ALL", None)


def run(args, folder=None, timeout=60):
    return subprocess.run([CLI] + args, cwd=folder, env=ENV, capture_output=True,
                          timeout=timeout)


def names(file="varelto.dat", folder=None):
    done = run(["list", "--file", file], folder)
    assert done.returncode == 0, done.stderr
    return done.stdout.decode().splitlines()
