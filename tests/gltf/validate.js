// Runs the Khronos glTF validator on each file named on the command line and
// prints one line per file: "<file>\t<errors>\t<warnings>", followed by one
// indented line per error and warning ("  ERROR CODE at POINTER: message").
// Texture images are read from beside the file when they are there; one that
// is missing is listed ("  MISSING ...") but not counted as an error, since
// models name textures that do not travel with them. Every other issue of
// error severity counts.
// Usage: node validate.js VALIDATOR_MODULE_DIR FILE...
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require(path.resolve(process.argv[2]));

async function main() {
  for (const file of process.argv.slice(3)) {
    const dir = path.dirname(file);
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
      uri: path.basename(file),
      maxIssues: 100,
      externalResourceFunction: (uri) =>
        new Promise((resolve, reject) => {
          fs.readFile(path.join(dir, decodeURIComponent(uri)), (err, data) =>
            err ? reject(err.toString()) : resolve(new Uint8Array(data)));
        }),
    });
    const lines = [];
    let errors = 0;
    let warnings = 0;
    for (const m of report.issues.messages) {
      const missingImage = m.code === 'IO_ERROR' && (m.pointer || '').startsWith('/images/');
      if (m.severity > 1 && !process.env.GLTF_VALIDATE_INFO) continue;
      const kind = missingImage ? 'MISSING' : ['ERROR', 'WARNING', 'INFO', 'HINT'][m.severity];
      if (kind === 'ERROR') errors++;
      if (kind === 'WARNING') warnings++;
      lines.push(`  ${kind} ${m.code} at ${m.pointer || ''}: ${m.message}`);
    }
    console.log(`${file}\t${errors}\t${warnings}`);
    for (const line of lines) console.log(line);
  }
}

main().catch((e) => {
  console.error(String(e && e.stack || e));
  process.exit(1);
});
