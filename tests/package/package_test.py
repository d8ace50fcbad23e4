#!/usr/bin/env python3
"""The Debian package, unpacked with dpkg -x into a temporary root as apt would lay it out.

    package_test.py --deb-folder FOLDER --version X.Y.Z [unittest options]
"""
import argparse
import gzip
import os
import platform
import re
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = None

FONT_LICENCES = ["BebasNeue-OFL.txt", "Oswald-OFL.txt", "Righteous-OFL.txt", "SpaceMono-OFL.txt"]
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
VST3_ARCH = platform.machine() + "-linux"


def expected_layout():
    """Every file the package must hold, relative to the root, with its kind: an executable
    program, a shared object (a plug-in binary) or a plain file."""
    layout = {
        "usr/bin/orvane": "program",
        "usr/bin/orvane-render": "program",
        f"usr/lib/vst3/Orvane.vst3/Contents/{VST3_ARCH}/Orvane.so": "shared object",
        "usr/lib/lv2/Orvane.lv2/libOrvane.so": "shared object",
        "usr/lib/lv2/Orvane.lv2/manifest.ttl": "file",
        "usr/lib/lv2/Orvane.lv2/dsp.ttl": "file",
        "usr/lib/lv2/Orvane.lv2/ui.ttl": "file",
        "usr/share/applications/orvane.desktop": "file",
        "usr/share/icons/hicolor/scalable/apps/orvane.svg": "file",
        "usr/share/man/man1/orvane.1.gz": "file",
        "usr/share/man/man1/orvane-render.1.gz": "file",
        "usr/share/doc/orvane/copyright": "file",
    }
    for size in ICON_SIZES:
        layout[f"usr/share/icons/hicolor/{size}x{size}/apps/orvane.png"] = "file"
    for licence in FONT_LICENCES:
        layout[f"usr/lib/vst3/Orvane.vst3/Contents/Resources/Licences/{licence}"] = "file"
        layout[f"usr/lib/lv2/Orvane.lv2/Licences/{licence}"] = "file"
        layout[f"usr/share/doc/orvane/{licence}"] = "file"
    return layout


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


class InstalledPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.architecture = run(["dpkg", "--print-architecture"]).stdout.strip()
        cls.deb = os.path.join(ARGS.deb_folder, f"orvane_{ARGS.version}_{cls.architecture}.deb")
        if not os.path.isfile(cls.deb):
            raise FileNotFoundError(f"no package at {cls.deb} (the Package.Builds test makes it)")
        cls.scratch = tempfile.mkdtemp(prefix="orvane-package-")
        cls.root = os.path.join(cls.scratch, "root")
        subprocess.run(["dpkg", "-x", cls.deb, cls.root], check=True)
        cls.layout = expected_layout()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def field(self, name):
        return run(["dpkg-deb", "--field", self.deb, name]).stdout.strip()

    def installed_files(self):
        found = set()
        for folder, _, files in os.walk(self.root):
            for name in files:
                found.add(os.path.relpath(os.path.join(folder, name), self.root))
        return found

    def test_every_file_is_where_the_install_rules_put_it_and_nothing_else_is_there(self):
        found = self.installed_files()
        self.assertEqual(sorted(set(self.layout) - found), [], "missing from the package")
        self.assertEqual(sorted(found - set(self.layout)), [], "in the package but not expected")

    def test_programs_are_executable_and_everything_else_is_read_only_data(self):
        for relative, kind in self.layout.items():
            with self.subTest(relative):
                mode = stat.S_IMODE(os.lstat(self.path(relative)).st_mode)
                self.assertEqual(oct(mode), oct(0o755 if kind == "program" else 0o644))

    def test_binaries_are_stripped_and_find_every_library_they_need(self):
        for relative, kind in self.layout.items():
            if kind == "file":
                continue
            with self.subTest(relative):
                description = run(["file", "-b", self.path(relative)]).stdout
                self.assertIn("ELF 64-bit", description)
                self.assertRegex(description, r", stripped")
                self.assertNotIn("not found", run(["ldd", self.path(relative)]).stdout)

    def test_control_fields_carry_the_project_version_and_the_machine_architecture(self):
        for name, expected in [("Package", "orvane"), ("Version", ARGS.version),
                               ("Architecture", self.architecture), ("Section", "sound")]:
            with self.subTest(name):
                self.assertEqual(self.field(name), expected)

    def test_depends_names_the_package_of_every_library_the_binaries_link(self):
        depends = {re.split(r"[ (]", entry.strip())[0] for entry in self.field("Depends").split(",")}
        for relative, kind in self.layout.items():
            if kind == "file":
                continue
            for library, owner in self.linked_libraries(self.path(relative)):
                with self.subTest(binary=relative, library=library):
                    self.assertIn(owner, depends)

    @staticmethod
    def linked_libraries(binary):
        """The binary's own NEEDED libraries (not theirs) with the Debian package that holds each,
        found where the dynamic linker finds them."""
        needed = re.findall(r"^\s*NEEDED\s+(\S+)", run(["objdump", "-p", binary]).stdout, re.MULTILINE)
        resolved = run(["ldd", binary]).stdout
        found = dict(re.findall(r"^\s*(\S+) => (/\S+) \(", resolved, re.MULTILINE))
        found.update((os.path.basename(path), path) for path in re.findall(r"^\s*(/\S+) \(", resolved, re.MULTILINE))
        # With a merged /usr a library sits under /lib and /usr/lib; dpkg knows one of the two.
        paths = {soname: found.get(soname, soname) for soname in needed}
        candidates = {soname: [path, path[len("/usr"):] if path.startswith("/usr/") else "/usr" + path]
                      for soname, path in paths.items()}
        listing = run(["dpkg", "-S"] + [c for pair in candidates.values() for c in pair]).stdout
        owner_of = {path: owner.split(":")[0] for owner, path in re.findall(r"^(\S+): (\S+)$", listing, re.MULTILINE)}
        return [(soname, next((owner_of[c] for c in pair if c in owner_of), "")) for soname, pair in candidates.items()]

    def test_desktop_entry_validates_and_names_an_installed_command_and_icon(self):
        entry = self.path("usr/share/applications/orvane.desktop")
        result = run(["desktop-file-validate", entry])
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        with open(entry, encoding="utf-8") as text:
            keys = dict(line.strip().split("=", 1) for line in text if "=" in line)
        self.assertTrue(os.access(self.path("usr/bin/" + keys["Exec"].split()[0]), os.X_OK))
        self.assertTrue(os.path.isfile(self.path(f"usr/share/icons/hicolor/scalable/apps/{keys['Icon']}.svg")))

    def test_icons_are_drawn_at_the_size_of_their_folder(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                with open(self.path(f"usr/share/icons/hicolor/{size}x{size}/apps/orvane.png"), "rb") as png:
                    header = png.read(33)
                self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
                width, height, _, colour_type = struct.unpack(">IIBB", header[16:26])
                self.assertEqual((width, height, colour_type), (size, size, 6))  # RGBA

    def manual_page(self, name):
        with gzip.open(self.path(f"usr/share/man/man1/{name}.1.gz"), "rt", encoding="utf-8") as page:
            return page.read()

    def manual_page_text(self, name):
        """The page as a reader sees it: plain text, long lines, no hyphenation."""
        result = run(["groff", "-man", "-Tascii", "-rHY=0", "-rLL=250n", "-P-cbou"], input=self.manual_page(name))
        self.assertEqual(result.returncode, 0)
        return result.stdout

    def test_manual_pages_format_without_warnings_and_carry_the_version(self):
        for name in ["orvane", "orvane-render"]:
            with self.subTest(name):
                source = self.manual_page(name)
                result = run(["groff", "-man", "-ww", "-z"], input=source)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertIn(f'"Orvane {ARGS.version}"', source.splitlines()[0])

    def test_orvane_render_manual_covers_every_option_and_parameter_the_program_knows(self):
        page = self.manual_page_text("orvane-render")
        program = self.path("usr/bin/orvane-render")
        options = set(re.findall(r"(?<![\w-])(--?[a-zA-Z][\w-]*)", run([program, "--help"]).stdout))
        parameters = [line.split()[0] for line in run([program, "--list-params"]).stdout.splitlines()[1:]]
        self.assertTrue(options and parameters)
        for word in sorted(options) + parameters:
            with self.subTest(word):
                self.assertRegex(page, r"(?<![\w-])" + re.escape(word) + r"(?![\w-])")

    def test_installed_orvane_render_runs_and_reports_the_package_version(self):
        result = run([self.path("usr/bin/orvane-render"), "--version"], timeout=60)
        self.assertEqual((result.returncode, result.stdout.strip()), (0, f"orvane-render {ARGS.version}"))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--deb-folder", required=True)
    parser.add_argument("--version", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
