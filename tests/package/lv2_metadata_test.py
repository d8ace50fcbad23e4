#!/usr/bin/env python3
"""The LV2 bundle's Turtle files, checked with lv2_validate (sord_validate against the installed LV2
schemas) and read back with sordi, the reference Turtle reader.

    lv2_metadata_test.py --bundle PATH/Orvane.lv2 [unittest options]

JUCE 7.0.5's generator writes some statements the schemas reject and that no setting of ours
changes; they are listed in FRAMEWORK_ERRORS with the reason. Any other error fails the test.
"""
import argparse
import glob
import os
import re
import subprocess
import sys
import unittest

ARGS = None

PLUGIN = "https://halvex.audio/plugins/orvane"
LV2 = "http://lv2plug.in/ns/lv2core#"
DOAP = "http://usefulinc.com/ns/doap#"

# (message, subject, predicate, object) as regular expressions; "_" stands for a blank node.
FRAMEWORK_ERRORS = [
    # The plug-in is typed lv2:Plugin only, which the schemas do not make a doap:Project, yet it
    # carries the project properties doap:maintainer and doap:release.
    (r"Subject not in domain <http://usefulinc\.com/ns/doap#Project>", re.escape(PLUGIN),
     re.escape(DOAP) + "(maintainer|release)", "_"),
    # ui.ttl lists ui:noUserResize (a feature) as extension data and opts:interface (extension
    # data) as an optional feature.
    (r"Object not in range <http://lv2plug\.in/ns/lv2core#ExtensionData>", re.escape(PLUGIN + ":UI"),
     re.escape(LV2 + "extensionData"), re.escape("http://lv2plug.in/ns/extensions/ui#noUserResize")),
    (r"Object not in range <http://lv2plug\.in/ns/lv2core#Feature>", re.escape(PLUGIN + ":UI"),
     re.escape(LV2 + "optionalFeature"), re.escape("http://lv2plug.in/ns/ext/options#interface")),
    # Parameters are patch properties, not ports, but the switches and the mode selector are
    # marked with the port properties lv2:enumeration and lv2:toggled.
    (r"Subject not in domain <http://lv2plug\.in/ns/lv2core#Port>", re.escape(PLUGIN) + r":\w+",
     re.escape(LV2 + "portProperty"), re.escape(LV2) + "(enumeration|toggled)"),
    # The preset written for the processor's single program stores the program number under a
    # property the generator never declares.
    (r"Use of undefined property", "_", re.escape(PLUGIN + ":Program"), r"\d+"),
    (r"Property <" + re.escape(PLUGIN + ":Program") + r"> has no label", "_", re.escape(PLUGIN + ":Program"),
     r"\d+"),
]


def run(command):
    return subprocess.run(command, capture_output=True, text=True)


def validation_errors(turtle_files):
    """lv2_validate's errors as (message, subject, predicate, object), blank nodes written "_"."""
    result = run(["lv2_validate"] + turtle_files)
    output = result.stdout + result.stderr
    if not re.search(r"^Found \d+ errors? among", output, re.MULTILINE):
        raise RuntimeError("lv2_validate did not finish:\n" + output)
    errors = []
    lines = output.splitlines()
    for index, line in enumerate(lines):
        if not line.startswith("error: "):
            continue
        statement = []
        for following in lines[index + 1:]:
            if following.startswith("error: ") or len(statement) == 3:
                break
            if following.strip():
                statement.append(following.strip())
        statement = ["_" if re.fullmatch(r"b\d+", part) else part for part in statement]
        errors.append(tuple([line[len("error: "):]] + statement))
    return errors


def is_framework_error(error):
    return any(len(error) == 4 and all(re.fullmatch(pattern, part) for pattern, part in zip(known, error))
               for known in FRAMEWORK_ERRORS)


class LV2Metadata(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.turtle_files = sorted(glob.glob(os.path.join(ARGS.bundle, "*.ttl")))
        if not cls.turtle_files:
            raise FileNotFoundError(f"no Turtle files in {ARGS.bundle}")

    def test_the_schemas_find_nothing_wrong_but_the_frameworks_known_statements(self):
        for error in validation_errors(self.turtle_files):
            with self.subTest(error=error):
                self.assertTrue(is_framework_error(error), "not one of the framework's known errors")

    def test_every_mailbox_is_a_mailto_address(self):
        # Relative references resolve against the file's own location, as a host resolves them.
        for path in self.turtle_files:
            base = "file://" + os.path.abspath(path)
            result = run(["sordi", "-i", "turtle", "-o", "ntriples", path, base])
            self.assertEqual(result.returncode, 0, result.stderr)
            for line in result.stdout.splitlines():
                parts = line.split(" ", 2)
                if len(parts) == 3 and parts[1] == "<http://xmlns.com/foaf/0.1/mbox>":
                    with self.subTest(file=os.path.basename(path), statement=line):
                        self.assertTrue(parts[2].startswith("<mailto:"))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--bundle", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
