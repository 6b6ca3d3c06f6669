// A CouchDB-style database server for the tests: pouchdb-server, in memory, on
// 127.0.0.1:PORT, with one admin (so anonymous writes are refused) and the
// databases "users" and "delete". Prints "ready" once all that holds.
//
//   node database.mjs PORT USER PASSWORD
//
// pouchdb-server keeps its config.json and log.txt in the working directory;
// it runs here in a temporary one, removed when this process ends.
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [port, user, password] = process.argv.slice(2);
if (!/^\d+$/.test(port ?? '') || !user || !password) {
  console.error('usage: node database.mjs PORT USER PASSWORD');
  process.exit(2);
}

const home = mkdtempSync(join(tmpdir(), 'tempello-database-'));
const removeHome = () => rmSync(home, { recursive: true, force: true });
process.on('exit', removeHome);
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) process.on(signal, () => process.exit(0));
process.chdir(home);

// pouchdb-server reads its options from the command line when loaded; its log
// stays in its file (the command line's --no-stdout-logs does not reach it).
const config = join(home, 'config.json');
writeFileSync(config, JSON.stringify({ pouchdb_server: { 'no-stdout-logs': true } }));
process.argv = [process.argv[0], 'pouchdb-server', '--in-memory', '--host', '127.0.0.1', '--port', port,
  '--config', config];
createRequire(import.meta.url)('pouchdb-server');

const base = `http://127.0.0.1:${port}`;
const admin = { Authorization: 'Basic ' + Buffer.from(`${user}:${password}`).toString('base64') };

async function answering() {
  for (let attempt = 0; attempt < 200; ++attempt) {
    try {
      if ((await fetch(base + '/')).ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`pouchdb-server does not answer at ${base}`);
}

async function expectOk(what, response) {
  if (!response.ok) throw new Error(`${what}: HTTP ${response.status} ${await response.text()}`);
}

try {
  await answering();
  // The first admin ends the "admin party" in which anyone may write.
  await expectOk('the admin', await fetch(`${base}/_config/admins/${encodeURIComponent(user)}`,
    { method: 'PUT', body: JSON.stringify(password) }));
  // Only the admin may read or write the databases.
  const security = JSON.stringify({ admins: { names: [user], roles: [] }, members: { names: [user], roles: [] } });
  for (const database of ['users', 'delete']) {
    await expectOk(`the database ${database}`, await fetch(`${base}/${database}`, { method: 'PUT', headers: admin }));
    await expectOk(`the members of ${database}`, await fetch(`${base}/${database}/_security`,
      { method: 'PUT', headers: { ...admin, 'Content-Type': 'application/json' }, body: security }));
  }
  console.log('ready');
} catch (error) {
  console.error(error.message);
  process.exit(1);
}
