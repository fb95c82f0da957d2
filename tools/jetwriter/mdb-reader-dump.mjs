// Dumps a database as JSON through the npm package mdb-reader, an Access
// reader independent of mdbtools, to check what mdbwrite produced.
//
//   node mdb-reader-dump.mjs FOLDER FILE.mdb
//
// FOLDER holds node_modules/mdb-reader (e.g. after `npm install mdb-reader`
// there). Prints one JSON object: creation date, password, user and system
// table names and, for every user table, its columns, row count and rows.
// Exit status 1 (and the reader's message on stderr) if the file does not open.

import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [folder, file] = process.argv.slice(2);
if (!folder || !file) {
    console.error("usage: node mdb-reader-dump.mjs FOLDER FILE.mdb");
    process.exit(2);
}

const entry = createRequire(join(folder, "package.json")).resolve("mdb-reader");
const { default: MDBReader } = await import(pathToFileURL(entry).href);

try {
    const reader = new MDBReader(readFileSync(file));
    const tables = {};
    for (const name of reader.getTableNames()) {
        const table = reader.getTable(name);
        tables[name] = {
            columns: table.getColumns().map((c) => ({ name: c.name, type: c.type, size: c.size })),
            rowCount: table.rowCount,
            rows: table.getData().map((row) => table.getColumnNames().map((c) => row[c])),
        };
    }
    const created = reader.getCreationDate();
    console.log(
        JSON.stringify({
            created: created ? created.toISOString() : null,
            password: reader.getPassword(),
            tables: reader.getTableNames(),
            systemTables: reader.getTableNames({ normalTables: false, systemTables: true }),
            data: tables,
        })
    );
} catch (error) {
    console.error(String(error && error.stack ? error.stack : error));
    process.exit(1);
}
