// Validates glTF binary files with the Khronos glTF validator; prints one
// line per file and each error and warning, and exits 1 when any file has
// an error or a warning.
//
// Usage: node validate-gltf.mjs file.glb...

import fs from "node:fs";
import validator from "gltf-validator";

let bad = 0;
for (const path of process.argv.slice(2)) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(path)), {
        uri: path,
        maxIssues: 100,
    });
    const i = report.issues;
    console.log(`${path}: ${i.numErrors} errors, ${i.numWarnings} warnings, ` +
                `${i.numInfos} infos, ${i.numHints} hints`);
    for (const m of i.messages)
        if (m.severity <= 1)
            console.log(`  ${m.severity === 0 ? "error" : "warning"} ${m.code} at ${m.pointer}: ${m.message}`);
    if (i.numErrors > 0 || i.numWarnings > 0)
        bad++;
}
process.exit(bad > 0 ? 1 : 0);
