#!/usr/bin/env python3
"""Checks the built LV2 bundle: its plug-in URI, class, maker, description and version, the one
preset's name, the 58 parameters that dsp.ttl declares (labels, ranges, defaults, datatypes,
units, choice and switch scale points) and lv2_validate's verdict.

The Turtle files are read through sordi, which turns them into N-Triples (one statement a
line, every IRI absolute), so the checks see exactly the graph an LV2 host sees.

lv2_validate complains about a few statements that JUCE 7's LV2 wrapper writes into every
bundle; those are listed in KNOWN_COMPLAINTS and reported, any other complaint fails.

usage: check_lv2_bundle.py BUNDLE_DIR PLUGIN_URI PARAMETERS_TSV VERSION
"""

import math
import re
import subprocess
import sys
from pathlib import Path

RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
RDFS = "http://www.w3.org/2000/01/rdf-schema#"
LV2 = "http://lv2plug.in/ns/lv2core#"
PATCH = "http://lv2plug.in/ns/ext/patch#"
DOAP = "http://usefulinc.com/ns/doap#"
UI = "http://lv2plug.in/ns/extensions/ui#"
OPTS = "http://lv2plug.in/ns/ext/options#"
ATOM = "http://lv2plug.in/ns/ext/atom#"
UNITS = "http://lv2plug.in/ns/extensions/units#"
FOAF = "http://xmlns.com/foaf/0.1/"
PSET = "http://lv2plug.in/ns/ext/presets#"

# The LV2 unit of a value text's suffix (the parameter table's default texts).
UNIT_OF_SUFFIX = {"st": "semitone12TET", "%": "pc", "ct": "cent", "s": "s", "ms": "ms",
                  "Hz": "hz", "kHz": "hz", "dB": "db"}

failures = []


def fail(message):
    failures.append(message)


# --- N-Triples -------------------------------------------------------------------------------

TERM = re.compile(
    r'\s*(?:<(?P<iri>[^>]*)>'
    r'|(?P<blank>_:\S+)'
    r'|"(?P<literal>(?:[^"\\]|\\.)*)"(?:\^\^<(?P<datatype>[^>]*)>|@(?P<lang>[A-Za-z0-9-]+))?)')


class Literal(str):
    """A literal's lexical form; IRIs and blank nodes are plain strings."""


def unescape(text):
    return re.sub(r'\\(u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|.)',
                  lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] in "uU"
                  else {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)),
                  text)


def parse_ntriples(text):
    triples = []
    for number, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        terms, position = [], 0
        for _ in range(3):
            match = TERM.match(line, position)
            if match is None:
                raise ValueError(f"unreadable N-Triples line {number}: {line}")
            if match.group("iri") is not None:
                terms.append(match.group("iri"))
            elif match.group("blank") is not None:
                terms.append(match.group("blank"))
            else:
                terms.append(Literal(unescape(match.group("literal"))))
            position = match.end()
        if line[position:].strip() != ".":
            raise ValueError(f"unreadable N-Triples line {number}: {line}")
        triples.append(tuple(terms))
    return triples


def read_turtle(path):
    result = subprocess.run(["sordi", path.resolve().as_uri()], capture_output=True, text=True)
    if result.returncode != 0 or result.stderr.strip():
        raise RuntimeError(f"sordi could not read {path}:\n{result.stderr}")
    return parse_ntriples(result.stdout)


class Graph:
    def __init__(self, triples):
        self.triples = triples

    def objects(self, subject, predicate):
        return [o for s, p, o in self.triples if s == subject and p == predicate]

    def subjects(self, predicate, obj):
        return [s for s, p, o in self.triples if p == predicate and o == obj]

    def one(self, subject, predicate):
        values = self.objects(subject, predicate)
        if len(values) != 1:
            fail(f"{subject} has {len(values)} values of {predicate}, expected one")
            return None
        return values[0]


# --- the expected parameters -----------------------------------------------------------------

def read_parameters(path):
    parameters = []
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t") + [""]
        identifier, name, kind, minimum, maximum, default, default_text, choices = fields[:8]
        parameters.append({
            "id": identifier, "name": name, "kind": kind,
            "minimum": float(minimum), "maximum": float(maximum), "default": float(default),
            "default_text": default_text,
            "choices": choices.split("|") if choices else [],
        })
    if len(parameters) != 58:
        raise ValueError(f"{path} lists {len(parameters)} parameters, expected 58")
    return parameters


def expected_unit(parameter):
    """The unit in which the default's text reads the default's number: "-20.0 dB" is -20 dB,
    "250 ms" for 0.25 is seconds shown in milliseconds, "8.0 kHz" for 8000 is hertz. A text
    with no unit suffix (the ratio's ":1") has none."""
    match = re.fullmatch(r"(-?[0-9.]+) ?(.*)", parameter["default_text"])
    if parameter["kind"] != "float" or match is None or match.group(2) not in UNIT_OF_SUFFIX:
        return None
    number, suffix = float(match.group(1)), match.group(2)
    if suffix == "ms" and not close(number, parameter["default"]):
        return "s"
    return UNIT_OF_SUFFIX[suffix]


def close(actual, expected):
    # JUCE writes numbers with six significant digits (the stream's default precision).
    return math.isclose(actual, expected, rel_tol=1e-5, abs_tol=1e-6)


# --- checks ----------------------------------------------------------------------------------

def check_manifest(bundle, uri):
    if not re.match(r"https?://", uri):
        fail(f"plug-in URI {uri} is not an absolute http(s) URI")
    manifest = Graph(read_turtle(bundle / "manifest.ttl"))
    plugins = manifest.subjects(RDF + "type", LV2 + "Plugin")
    if plugins != [uri]:
        fail(f"manifest.ttl declares the plug-ins {plugins}, expected exactly [{uri}]")
    binary = manifest.one(uri, LV2 + "binary")
    if binary is not None and not (binary.startswith("file://") and
                                   Path(binary[len("file://"):]).is_file()):
        fail(f"manifest.ttl names the binary {binary}, which is not in the bundle")


def check_parameters(bundle, uri, parameters):
    dsp = Graph(read_turtle(bundle / "dsp.ttl"))
    declared = dsp.subjects(RDF + "type", LV2 + "Parameter")
    expected_iris = [f"{uri}:{p['id']}" for p in parameters]
    if sorted(declared) != sorted(expected_iris):
        fail("dsp.ttl declares other parameters than the 58 expected:\n"
             f"  missing {sorted(set(expected_iris) - set(declared))}\n"
             f"  extra   {sorted(set(declared) - set(expected_iris))}")
    writable = dsp.objects(uri, PATCH + "writable")
    if sorted(writable) != sorted(expected_iris):
        fail(f"the plug-in lists {len(writable)} patch:writable parameters, expected the 58")

    for parameter, iri in zip(parameters, expected_iris):
        label = dsp.one(iri, RDFS + "label")
        if label is not None and label != parameter["name"]:
            fail(f"{parameter['id']}: label '{label}', expected '{parameter['name']}'")
        for key in ("minimum", "maximum", "default"):
            value = dsp.one(iri, LV2 + key)
            if value is not None and not close(float(value), parameter[key]):
                fail(f"{parameter['id']}: lv2:{key} {value}, expected {parameter[key]:g}")

        datatype = {"choice": ATOM + "Int", "switch": ATOM + "Bool"}.get(parameter["kind"], ATOM + "Float")
        if dsp.objects(iri, RDFS + "range") != [datatype]:
            fail(f"{parameter['id']}: rdfs:range {dsp.objects(iri, RDFS + 'range')}, expected [{datatype}]")
        unit = expected_unit(parameter)
        units = dsp.objects(iri, UNITS + "unit")
        if units != ([UNITS + unit] if unit else []):
            fail(f"{parameter['id']}: units {units}, expected {unit or 'none'} "
                 f"(its text reads '{parameter['default_text']}')")

        properties = set(dsp.objects(iri, LV2 + "portProperty"))
        points = []
        for node in dsp.objects(iri, LV2 + "scalePoint"):
            point_label, point_value = dsp.one(node, RDFS + "label"), dsp.one(node, RDF + "value")
            if point_label is not None and point_value is not None:
                points.append((float(point_value), str(point_label)))
        points.sort()

        if parameter["kind"] == "choice":
            expected_points = [(float(i), label) for i, label in enumerate(parameter["choices"])]
            expected_properties = {LV2 + "enumeration"}
        elif parameter["kind"] == "switch":
            expected_points = [(0.0, "Off"), (1.0, "On")]
            expected_properties = {LV2 + "enumeration", LV2 + "toggled"}
        else:
            expected_points, expected_properties = [], set()

        if points != expected_points:
            fail(f"{parameter['id']}: scale points {points}, expected {expected_points}")
        if properties != expected_properties:
            fail(f"{parameter['id']}: port properties {sorted(properties)}, "
                 f"expected {sorted(expected_properties)}")


def check_metadata(bundle, uri, version):
    dsp = Graph(read_turtle(bundle / "dsp.ttl"))
    classes = set(dsp.objects(uri, RDF + "type"))
    if classes != {LV2 + "Plugin", LV2 + "PitchPlugin"}:
        fail(f"the plug-in's classes are {sorted(classes)}, expected lv2:Plugin and lv2:PitchPlugin")
    name, description = dsp.one(uri, DOAP + "name"), dsp.one(uri, DOAP + "description")
    if description is None or description == name or "\n" in description or len(description) < 20:
        fail(f"doap:description '{description}' is not a one-line description")
    for maintainer in dsp.objects(uri, DOAP + "maintainer"):
        mbox = dsp.one(maintainer, FOAF + "mbox")
        if mbox is None or not re.fullmatch(r"mailto:[^@\s]+@[^@\s]+", mbox):
            fail(f"the maker's foaf:mbox is '{mbox}', expected a mailto: address")
    for release in dsp.objects(uri, DOAP + "release"):
        if dsp.one(release, DOAP + "revision") != version:
            fail(f"doap:revision {dsp.objects(release, DOAP + 'revision')}, expected {version}")
    major_minor_micro = [int(part) for part in version.split(".")]
    for key, expected in (("minorVersion", major_minor_micro[1]), ("microVersion", major_minor_micro[2])):
        value = dsp.one(uri, LV2 + key)
        if value is not None and int(value) != expected:
            fail(f"lv2:{key} {value}, expected {expected}")

    manifest = Graph(read_turtle(bundle / "manifest.ttl"))
    presets = manifest.subjects(RDF + "type", PSET + "Preset")
    labels = [manifest.one(preset, RDFS + "label") for preset in presets]
    if labels != ["Default"]:
        fail(f"the bundle's presets are named {labels}, expected one named 'Default'")


def known_complaint(uri, parameters, message, terms):
    """True for the complaints that lv2_validate raises against every JUCE 7 bundle."""
    subject, predicate, obj = (terms + ["", "", ""])[:3]
    discrete = {f"{uri}:{p['id']}" for p in parameters if p["kind"] in ("choice", "switch")}
    preset_key = f"{uri}:Program"
    return (
        # doap:maintainer and doap:release on the plug-in, which is no doap:Project.
        (message == f"Subject not in domain <{DOAP}Project>" and subject == uri
         and predicate in (DOAP + "maintainer", DOAP + "release"))
        # The UI lists ui:noUserResize among its extension data.
        or (message == f"Object not in range <{LV2}ExtensionData>" and subject == f"{uri}:UI"
            and predicate == LV2 + "extensionData" and obj == UI + "noUserResize")
        # The UI lists opts:interface among its optional features.
        or (message == f"Object not in range <{LV2}Feature>" and subject == f"{uri}:UI"
            and predicate == LV2 + "optionalFeature" and obj == OPTS + "interface")
        # The default preset stores its program number under a key that nothing defines.
        or (message == "Use of undefined property" and predicate == preset_key)
        or (message == f"Property <{preset_key}> has no label" and predicate == preset_key)
        # lv2:enumeration and lv2:toggled on choice and switch parameters: the LV2 core
        # defines lv2:portProperty for ports only, yet hosts read it on parameters as well.
        or (message == f"Subject not in domain <{LV2}Port>" and subject in discrete
            and predicate == LV2 + "portProperty"
            and obj in (LV2 + "enumeration", LV2 + "toggled"))
    )


def check_validation(bundle, uri, parameters):
    files = [str((bundle / name).resolve()) for name in ("manifest.ttl", "dsp.ttl", "ui.ttl")]
    result = subprocess.run(["lv2_validate", *files], capture_output=True, text=True)
    output = result.stderr + result.stdout
    if result.returncode not in (0, 1) or "not found" in result.stderr:
        fail(f"lv2_validate did not run (exit {result.returncode}):\n{output}")
        return

    complaints, current, unexpected_lines = [], None, []
    for line in result.stderr.splitlines():
        if line.startswith("error: ") or line.startswith("warning: "):
            current = (line.split(": ", 1)[1], [])
            complaints.append(current)
        elif line.startswith("       ") and current is not None:
            current[1].append(line.strip())
        elif line.strip() == "" or re.match(r"Skipping file /usr/(local/)?lib/lv2/", line):
            continue   # lv2_validate's fixed list names a few spec files Debian does not ship
        else:
            unexpected_lines.append(line)

    summary = re.search(r"Found (\d+) errors", result.stdout)
    counted = int(summary.group(1)) if summary else 0
    if counted != sum(1 for c in complaints):
        fail(f"lv2_validate counted {counted} errors, {len(complaints)} were read:\n{output}")
    if unexpected_lines:
        fail("lv2_validate printed unexpected lines:\n" + "\n".join(unexpected_lines))

    known = [c for c in complaints if known_complaint(uri, parameters, c[0], c[1])]
    unknown = [c for c in complaints if c not in known]
    print(f"lv2_validate: {len(complaints)} complaints, {len(known)} of them known from JUCE 7's "
          "generated description (ignored):")
    for message, terms in known:
        print(f"  {message} | {' | '.join(terms)}")
    for message, terms in unknown:
        fail(f"lv2_validate: {message} | {' | '.join(terms)}")


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    bundle, uri, parameters, version = Path(sys.argv[1]), sys.argv[2], read_parameters(sys.argv[3]), sys.argv[4]
    for name in ("manifest.ttl", "dsp.ttl", "ui.ttl"):
        if not (bundle / name).is_file():
            print(f"FAIL: {bundle / name} is missing (build the Orvella_LV2 target)")
            return 1

    check_manifest(bundle, uri)
    check_metadata(bundle, uri, version)
    check_parameters(bundle, uri, parameters)
    check_validation(bundle, uri, parameters)

    for message in failures:
        print(f"FAIL: {message}")
    if not failures:
        print(f"OK: {bundle} declares {uri} with the 58 expected parameters")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
