#!/usr/bin/env python3
"""scripts/install-user.sh in a temporary home: the bundles where hosts look for a user's plug-ins,
the programs and desktop files under ~/.local, a desktop entry that starts the installed program,
and --remove taking away everything it put there.

    user_install_test.py --source-dir CHECKOUT --build-dir BUILD [unittest options]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None

EXPECTED = [
    ".vst3/Orvane.vst3/Contents/{arch}-linux/Orvane.so",
    ".lv2/Orvane.lv2/libOrvane.so",
    ".lv2/Orvane.lv2/manifest.ttl",
    ".local/bin/orvane",
    ".local/bin/orvane-render",
    ".local/share/applications/orvane.desktop",
    ".local/share/icons/hicolor/48x48/apps/orvane.png",
    ".local/share/icons/hicolor/scalable/apps/orvane.svg",
    ".local/share/man/man1/orvane-render.1.gz",
    ".local/share/doc/orvane/copyright",
]


class UserInstall(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="orvane-home-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        self.env["HOME"] = self.home

    def install(self, *arguments):
        script = os.path.join(ARGS.source_dir, "scripts/install-user.sh")
        result = subprocess.run([script, *arguments], env=self.env, capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def files(self):
        return sorted(os.path.relpath(os.path.join(folder, name), self.home)
                      for folder, _, names in os.walk(self.home) for name in names)

    def test_installs_where_hosts_and_desktops_look_and_removes_it_all(self):
        self.install("--prebuilt", ARGS.build_dir)
        installed = self.files()
        for path in EXPECTED:
            path = path.format(arch=os.uname().machine)
            with self.subTest(path):
                self.assertIn(path, installed)

        entry = os.path.join(self.home, ".local/share/applications/orvane.desktop")
        validation = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((validation.returncode, validation.stdout), (0, ""))
        with open(entry, encoding="utf-8") as text:
            execs = [line.strip().split("=", 1)[1] for line in text if line.startswith("Exec=")]
        self.assertEqual(execs, [os.path.join(self.home, ".local/bin/orvane")])
        self.assertTrue(os.access(execs[0], os.X_OK))

        self.install("--prebuilt", ARGS.build_dir)  # again, over the first
        self.assertEqual(self.files(), installed)

        self.install("--remove")
        self.assertEqual(self.files(), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
