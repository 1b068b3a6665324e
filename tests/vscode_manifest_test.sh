#!/usr/bin/env bash
# The VS Code extension's manifest: valid JSON, the zarnasm language and its grammar
# (a file that exists), vscode-languageclient as a dependency, activation on the
# language, and a main script that starts zarnlsp through the language client.
#
#   tests/vscode_manifest_test.sh REPO
set -euo pipefail
dir=$1/editors/vscode
python3 - "$dir" <<'PY'
import json, os, sys
d = sys.argv[1]
m = json.load(open(os.path.join(d, "package.json")))
faults = []
langs = [l["id"] for l in m.get("contributes", {}).get("languages", [])]
if "zarnasm" not in langs: faults.append("no zarnasm language")
for g in m.get("contributes", {}).get("grammars", []):
    if not os.path.isfile(os.path.join(d, g["path"])): faults.append("grammar missing: " + g["path"])
if not m.get("contributes", {}).get("grammars"): faults.append("no grammar")
if "vscode-languageclient" not in m.get("dependencies", {}): faults.append("no vscode-languageclient dependency")
if "onLanguage:zarnasm" not in m.get("activationEvents", []): faults.append("not activated by the language")
main = os.path.join(d, m.get("main", ""))
if not os.path.isfile(main): faults.append("no main script " + m.get("main", ""))
else:
    text = open(main).read()
    for needle in ("vscode-languageclient", "zarnlsp", "language: \"zarnasm\""):
        if needle not in text: faults.append("the main script lacks " + needle)
if faults:
    print("\n".join("FAIL " + f for f in faults)); sys.exit(1)
print("ok   the extension starts zarnlsp for the zarnasm language")
PY
