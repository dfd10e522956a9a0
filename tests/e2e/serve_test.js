#!/usr/bin/env node
// End-to-end test of `tarnwick-sim serve`: the server runs as a process; RCON is driven by
// rcon_client.js (the third-party clients rcon-client, rcon-srcds and dathost-rcon-client, and its
// raw mode that shows request ids) and by hand-made frames; the console is driven through stdin.
//
//   node serve_test.js PATH/TO/tarnwick-sim
//
// Every wait is bounded; everything listens and connects on 127.0.0.1 only. Exit status 0 when
// every check passed.

'use strict';

const assert = require('assert');
const { spawn, execFile, execFileSync } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { encodeFrame, splitFrames } = require('./rcon_frame');

const SIM = process.argv[2];
const CLIENT = path.join(__dirname, 'rcon_client.js');
const EXAMPLE_CONFIG = path.join(__dirname, '..', '..', 'examples', 'config.json');
const PASSWORD = `pw-${process.pid}-${Date.now()}`;
const WAIT_MS = 15000;

const GOOD_CONFIG = JSON.stringify({ IntervalToKill: 2, KillInsteadOfDestroy: false });
const BAD_CONFIG = '{ "IntervalToKill": "two" }';

if (!SIM) {
  console.error('usage: serve_test.js PATH/TO/tarnwick-sim');
  process.exit(2);
}
for (const name of ['rcon-client', 'rcon-srcds', 'dathost-rcon-client']) {
  if (!fs.existsSync(path.join(__dirname, 'node_modules', name))) {
    console.error(`${name} is not installed: run \`npm ci --prefix tests/e2e\` (make test does)`);
    process.exit(1);
  }
}

// A running server with its output collected, and waits on it.
class Server {
  constructor(args, env) {
    this.output = '';
    this.exited = new Promise((resolve) => {
      this.child = spawn(SIM, ['serve', ...args], { env, stdio: ['pipe', 'pipe', 'pipe'] });
      this.child.stdout.on('data', (d) => { this.output += d; });
      this.child.stderr.on('data', (d) => { this.output += d; });
      this.child.on('exit', (code, signal) => resolve({ code, signal }));
    });
  }

  // Resolves with the match once `pattern` shows in the output after `from`.
  async waitFor(pattern, from = 0) {
    const deadline = Date.now() + WAIT_MS;
    while (Date.now() < deadline) {
      const match = this.output.slice(from).match(pattern);
      if (match) return match;
      await sleep(50);
    }
    throw new Error(`timed out waiting for ${pattern}; output:\n${this.output}`);
  }

  // The deadline is cleared once the server exited: a pending timer would keep node (and the
  // test) running for the rest of WAIT_MS after the last check.
  async exit() {
    let timer;
    const deadline = new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error(`no exit; output:\n${this.output}`)), WAIT_MS);
    });
    try {
      return await Promise.race([this.exited, deadline]);
    } finally {
      clearTimeout(timer);
    }
  }

  kill() { if (this.child.exitCode === null) this.child.kill('SIGKILL'); }
}

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

// Runs rcon_client.js; resolves with its exit code and the JSON lines it printed.
function client(port, commands, { raw = false, name = null, password = PASSWORD } = {}) {
  const mode = raw ? ['--raw'] : name ? ['--client', name] : [];
  const args = [CLIENT, ...mode, '127.0.0.1', String(port), ...commands];
  return new Promise((resolve) => {
    execFile(process.execPath, args, { env: { ...process.env, TARNWICK_RCON_PASSWORD: password },
                                       timeout: WAIT_MS },
    (error, stdout, stderr) => {
      const lines = stdout.split('\n').filter(Boolean).map((line) => JSON.parse(line));
      resolve({ code: error ? error.code : 0, lines, stderr });
    });
  });
}

const frame = encodeFrame;

// Connects (from `localAddress`, a loopback address, when given), writes `bytes` (then
// half-closes, if asked), and resolves with what came back once the server closed the connection;
// rejects if it stays open.
function sendAndAwaitClose(port, bytes, { halfClose = false, localAddress } = {}) {
  return new Promise((resolve, reject) => {
    let received = Buffer.alloc(0);
    const socket = net.connect({ host: '127.0.0.1', port, localAddress, allowHalfOpen: true }, () => {
      if (halfClose) socket.end(bytes); else socket.write(bytes);
    });
    const timer = setTimeout(() => { socket.destroy(); reject(new Error('server kept the connection open')); }, WAIT_MS);
    socket.on('data', (d) => { received = Buffer.concat([received, d]); });
    socket.on('end', () => socket.end());
    socket.on('error', () => {});
    socket.on('close', () => { clearTimeout(timer); resolve(received); });
  });
}

// Logs in, waits for the verdict, then writes `bytes`; resolves with the frames that came after
// the login once the server closed the connection, rejects if it stays open.
function loginThenSend(port, bytes) {
  return new Promise((resolve, reject) => {
    let received = Buffer.alloc(0);
    let sent = false;
    let afterLogin = 0;
    const socket = net.connect({ host: '127.0.0.1', port }, () => socket.write(frame(1, 3, PASSWORD)));
    const timer = setTimeout(() => { socket.destroy(); reject(new Error('server kept the connection open')); }, WAIT_MS);
    socket.on('data', (d) => {
      received = Buffer.concat([received, d]);
      const frames = parseFrames(received);
      if (!sent && frames.some((f) => f.type === 2 && f.id === 1)) {
        sent = true;
        afterLogin = frames.length;
        socket.write(bytes);
      }
    });
    socket.on('error', () => {});
    socket.on('close', () => {
      clearTimeout(timer);
      if (!sent) reject(new Error('the login was not accepted'));
      else resolve(parseFrames(received).slice(afterLogin));
    });
  });
}

function parseFrames(buffer) { return splitFrames(buffer).frames; }

function tempDir() { return fs.mkdtempSync(path.join(os.tmpdir(), 'tarnwick-serve-')); }

async function withRcon() {
  const dir = tempDir();
  const configPath = path.join(dir, 'ArkApi', 'Plugins', 'Tarnwick', 'config.json');
  fs.mkdirSync(path.dirname(configPath), { recursive: true });
  fs.writeFileSync(configPath, GOOD_CONFIG);
  const passwordFile = path.join(dir, 'rcon-password');
  fs.writeFileSync(passwordFile, `${PASSWORD}\n`, { mode: 0o600 });
  const env = { ...process.env };
  delete env.TARNWICK_RCON_PASSWORD;
  const server = new Server(['--server-dir', dir, '--creatures', '300', '--seed', '11',
                             '--rcon-port', '0', '--rcon-password-file', passwordFile,
                             '--rcon-login-delay-cap', '4', '--rcon-ban-seconds', '2'], env);
  try {
    const port = Number((await server.waitFor(/RCON listening on 127\.0\.0\.1:(\d+)/))[1]);
    await server.waitFor(/Ready\./);
    assert.strictEqual(server.output.match(/RCON listening on/g).length, 1, 'the port is told once');
    assert.match(server.output, /Keeping the existing/, 'an existing config.json is kept');
    // The option of earlier versions is named as ignored; the server runs on.
    assert.match(server.output, /warning: --rcon-ban-seconds is ignored: failed RCON logins no longer ban/);

    // Two reloads pipelined with their own ids; each reply carries its request's id.
    let result = await client(port, ['tw.reload', 'tw.reload'], { raw: true });
    assert.strictEqual(result.code, 0, result.stderr);
    assert.deepStrictEqual(result.lines.map((l) => [l.id, l.body]),
                           [[1001, 'Tarnwick: Reloaded config'], [1002, 'Tarnwick: Reloaded config']]);

    // serve's own commands over RCON: help and status answered, quit named as the console's,
    // a mistyped word given the one it most likely meant.
    result = await client(port, ['help', 'STATUS', 'quit', 'stauts', 'bogus'], { raw: true });
    assert.strictEqual(result.code, 0, result.stderr);
    const [help, statusReply, quit, typo, bogus] = result.lines.map((l) => l.body);
    // serve_tests checks help's exact text; here, that it comes back over RCON.
    assert.match(help, /^RCON commands of the server:\n(  .*\n)+Registered by the plugin:\n  tw\.reload /);
    for (const command of ['status', 'help']) {
      assert.match(help, new RegExp(`\\n  ${command} `), `RCON's help lists ${command}`);
    }
    assert.match(help, /The console \(serve's standard input\) has these too: quit exit/);
    assert.match(statusReply, /^status: up \d+ s \| .*\nCreatures by class .*\n[^]*\nConfig in force \(read /);
    assert.match(statusReply, /\n  DroppedEggs\.CheckForEggsRange: 0 game units \(0 m; 1 unit = 1 cm\) \(default\)\n/);
    assert.strictEqual(quit, "quit is a command of serve's console (its standard input), not of RCON");
    assert.strictEqual(typo, 'Unknown command: stauts; did you mean status?');
    assert.strictEqual(bogus, 'Unknown command');

    // The third-party library, matching replies by id on its own.
    result = await client(port, ['tw.reload', 'tw.reload']);
    assert.strictEqual(result.code, 0, result.stderr);
    assert.deepStrictEqual(result.lines.map((l) => l.body),
                           ['Tarnwick: Reloaded config', 'Tarnwick: Reloaded config']);

    // Each of the common clients logs in and gets every reply, with the right text.
    const hundred = Array(100).fill('tw.reload');
    for (const name of ['rcon-client', 'rcon-srcds', 'dathost-rcon-client']) {
      result = await client(port, hundred, { name });
      assert.strictEqual(result.code, 0, `${name}: ${result.stderr}`);
      assert.deepStrictEqual(result.lines.map((l) => l.body),
                             Array(100).fill('Tarnwick: Reloaded config'), name);
    }

    // A client that half-closes right after its command (`printf ... | nc -N`) gets its reply.
    for (let i = 0; i < 20; i += 1) {
      const frames = parseFrames(await sendAndAwaitClose(
        port, Buffer.concat([frame(1, 3, PASSWORD), frame(2, 2, 'tw.reload')]), { halfClose: true }));
      assert.deepStrictEqual(frames.map((f) => [f.id, f.type, f.body]),
                             [[1, 2, ''], [2, 0, 'Tarnwick: Reloaded config']]);
    }
    // Connections come and go without a line each.
    assert.ok(server.output.split('\n').filter((l) => l.startsWith('rcon: ')).length < 20,
              `RCON log lines:\n${server.output}`);

    // A reload of a broken file fails, says so, and logs why.
    fs.writeFileSync(configPath, BAD_CONFIG);
    result = await client(port, ['tw.reload'], { raw: true });
    assert.strictEqual(result.code, 0, result.stderr);
    assert.deepStrictEqual(result.lines.map((l) => l.body), ['Tarnwick: Failed to reload config']);
    await server.waitFor(/\[Tarnwick\]\[critical\] Failed to reload config/);
    fs.writeFileSync(configPath, GOOD_CONFIG);

    // A wrong password: refused (id -1) and the connection closed by the server.
    const refused = parseFrames(await sendAndAwaitClose(port, frame(5, 3, 'not-the-password')));
    assert.ok(refused.some((f) => f.type === 2 && f.id === -1), 'auth refused with id -1');
    result = await client(port, ['tw.reload'], { password: 'not-the-password' });
    assert.strictEqual(result.code, 1, 'the library client sees the login refused');

    // An oversized packet after login: the connection is dropped, the server carries on.
    const afterOversized = await loginThenSend(port, frame(2, 2, 'x'.repeat(5000)));
    assert.ok(!afterOversized.some((f) => f.id === 2), 'no reply to the oversized packet');
    result = await client(port, ['tw.reload'], { raw: true });
    assert.deepStrictEqual(result.lines.map((l) => [l.id, l.body]), [[1001, 'Tarnwick: Reloaded config']]);

    // The console on stdin, as the local admin: the plugin's chat reply is printed.
    const mark = server.output.length;
    server.child.stdin.write('tw.reload\n');
    await server.waitFor(/chat to Admin: Tarnwick: Reloaded config/, mark);

    // With IntervalToKill 2 the living world's wild babies are being culled.
    const status = await server.waitFor(/status: up \d+ s .*culled ([1-9]\d*) \(destroy/, mark);
    assert.ok(Number(status[1]) > 0);

    // Password guessing from five loopback addresses: every guess is answered (-1, then closed),
    // each later than the one before, since all of loopback is one source; the fifth failure
    // brings the delay to the cap. Then the admin still gets in, with the answer after the cap.
    for (let i = 0; i < 5; i += 1) {
      const reply = parseFrames(await sendAndAwaitClose(port, frame(5, 3, 'guess'),
                                                        { localAddress: `127.0.0.${2 + i}` }));
      assert.deepStrictEqual(reply.map((f) => [f.id, f.type]), [[-1, 2]]);
    }
    await server.waitFor(/RCON delays every login from loopback by 4 s \(the cap\)/);
    const start = process.hrtime.bigint();
    const admin = parseFrames(await sendAndAwaitClose(
      port, Buffer.concat([frame(1, 3, PASSWORD), frame(2, 2, 'tw.reload')]), { halfClose: true }));
    const waited = Number(process.hrtime.bigint() - start) / 1e6;
    assert.deepStrictEqual(admin.map((f) => [f.id, f.type, f.body]),
                           [[1, 2, ''], [2, 0, 'Tarnwick: Reloaded config']]);
    assert.ok(waited >= 3990, `the admin's login was answered after ${waited} ms, before the cap`);

    server.child.stdin.write('quit\n');
    const { code } = await server.exit();
    assert.strictEqual(code, 0);
    assert.match(server.output, /Shutting down \(quit\)/);
    assert.match(server.output, /Plugin detached and unloaded/);
    assert.match(server.output, /Clean-up at unload: clean \(/);
    assert.match(server.output, /for developers: the game allocator after unload: 0 live blocks \(0 bytes\), 0 misuses, 0 game member misuses/);
    assert.ok(!server.output.includes(PASSWORD), 'the password never appears in the output');
    assert.ok(!fs.readFileSync(path.join(dir, 'ArkApi', 'logs', 'ArkApi.log'), 'utf8').includes(PASSWORD),
              'the password never appears in the log');
  } finally {
    server.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Without a password RCON stays off; a new folder gets the example config; end of input stops
// the server cleanly.
async function withoutRconUntilEndOfInput() {
  const dir = path.join(tempDir(), 'server');
  const env = { ...process.env };
  delete env.TARNWICK_RCON_PASSWORD;
  const server = new Server(['--server-dir', dir, '--creatures', '50', '--rcon-port', '0'], env);
  try {
    await server.waitFor(/Ready\./);
    assert.match(server.output, /RCON off: no admin password/);
    assert.doesNotMatch(server.output, /RCON listening/);
    assert.strictEqual(
      fs.readFileSync(path.join(dir, 'ArkApi', 'Plugins', 'Tarnwick', 'config.json'), 'utf8'),
      fs.readFileSync(EXAMPLE_CONFIG, 'utf8'));
    server.child.stdin.end();
    const { code } = await server.exit();
    assert.strictEqual(code, 0);
    assert.match(server.output, /Shutting down \(end of input\)/);
    assert.match(server.output, /Clean-up at unload: clean \(/);
  } finally {
    server.kill();
    fs.rmSync(path.dirname(dir), { recursive: true, force: true });
  }
}

// The config in the folder is checked at start, with the same warnings as `check`; a config that
// is not JSON, a loop of symbolic links or a FIFO in its place is named as the reason the plugin
// did not load, and the server runs on without it.
async function checksTheConfigAtStart() {
  const text = (content) => (file) => fs.writeFileSync(file, content);
  const cases = [
    { make: text(JSON.stringify({ IntervalTokill: 60 })),
      expect: [/Config check of config\.json as the plugin read it at load:\n  accepted by the plugin, 1 warning/,
               /warning: key "IntervalTokill".*write "IntervalToKill"/, /Plugin loaded/] },
    { make: text('{\n  "IntervalToKill": 60,\n  x\n}'),
      expect: [/The plugin did not load: config\.json is not valid JSON \(line 3, column 3\)/,
               /host: the plugin's attach reported failure/] },
    { make: (file) => fs.symlinkSync('config.json', file),
      expect: [/The plugin did not load: config\.json cannot be read \(Too many levels of symbolic links\)/,
               /Keeping the existing/] },
    { make: (file) => execFileSync('mkfifo', [file]),
      expect: [/The plugin did not load: config\.json is a FIFO \(named pipe\), not a regular file/] },
  ];
  for (const { make, expect } of cases) {
    const dir = path.join(tempDir(), 'server');
    const configPath = path.join(dir, 'ArkApi', 'Plugins', 'Tarnwick', 'config.json');
    fs.mkdirSync(path.dirname(configPath), { recursive: true });
    make(configPath);
    const env = { ...process.env };
    delete env.TARNWICK_RCON_PASSWORD;
    const server = new Server(['--server-dir', dir, '--creatures', '10'], env);
    try {
      await server.waitFor(/Ready\./);
      for (const pattern of expect) assert.match(server.output, pattern);
      server.child.stdin.end();
      const { code } = await server.exit();
      assert.strictEqual(code, 0);
    } finally {
      server.kill();
      fs.rmSync(path.dirname(dir), { recursive: true, force: true });
    }
  }
}

// Every tw.reload, on the console or over RCON, is followed by the config check of the file the
// plugin just read, after the plugin's reply; `status` shows each class with the path an
// IgnoreDinos entry must hold, the culls per class, and the config the plugin holds.
async function checksTheConfigAtEveryReload() {
  const dir = tempDir();
  const configPath = path.join(dir, 'ArkApi', 'Plugins', 'Tarnwick', 'config.json');
  fs.mkdirSync(path.dirname(configPath), { recursive: true });
  // No check comes due before the mended file near the end: a Rex baby culled under this first
  // file, however long a loaded machine takes to get to that reload, would show in the Rex's
  // count that must stay 0 there.
  fs.writeFileSync(configPath, JSON.stringify({ IntervalToKill: 3600 }));
  const passwordFile = path.join(dir, 'rcon-password');
  fs.writeFileSync(passwordFile, `${PASSWORD}\n`, { mode: 0o600 });
  const env = { ...process.env };
  delete env.TARNWICK_RCON_PASSWORD;
  const server = new Server(['--server-dir', dir, '--creatures', '300', '--seed', '11',
                             '--rcon-port', '0', '--rcon-password-file', passwordFile], env);
  const rex = "Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP'";
  const rexC = "Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP_C'";
  // What the console printed from `from` on, once `last` shows.
  const printed = async (last, from) => {
    await server.waitFor(last, from);
    return server.output.slice(from);
  };
  try {
    const port = Number((await server.waitFor(/RCON listening on 127\.0\.0\.1:(\d+)/))[1]);
    await server.waitFor(/Ready\. Type help for the console commands\./);

    let mark = server.output.length;
    server.child.stdin.write('help\n');
    let out = await printed(/\n  tw\.reload .*\n/, mark);
    for (const command of ['status', 'help', 'quit, exit', 'tw.reload']) {
      assert.match(out, new RegExp(`\\n  ${command.replace('.', '\\.')} `), `help lists ${command}`);
    }

    // A mistyped command gets the one it most likely meant.
    mark = server.output.length;
    server.child.stdin.write('stauts\ntw.relod\nxyz\n');
    out = await printed(/Unknown command: xyz.*\n/, mark);
    assert.match(out, /Unknown command: stauts; did you mean status\?\nUnknown command: tw\.relod; did you mean tw\.reload\?\nUnknown command: xyz \(help lists the commands\)\n/);

    // An admin's edit with two mistakes: a misspelt key and a class name's _C. The plugin takes
    // the file; the check after its reply names both.
    fs.writeFileSync(configPath, JSON.stringify({ IntervalTokill: 60, IgnoreDinos: [rexC] }));
    mark = server.output.length;
    server.child.stdin.write('tw.reload\n');
    out = await printed(/warning: IgnoreDinos\[0\].*\n/, mark);
    assert.match(out, new RegExp(
      'chat to Admin: Tarnwick: Reloaded config\\n(?:.*\\n)*?' +
      'Config check at tw\\.reload on the console at \\d+ s:\\n' +
      '  accepted by the plugin, 2 warnings\\n' +
      '    warning: key "IntervalTokill".*write "IntervalToKill"\\n' +
      '    warning: IgnoreDinos\\[0\\].*ends in _C'), out);

    // `status`: the config in force is that file; its entry spares no class, and the Rex's line
    // shows the path to write.
    mark = server.output.length;
    server.child.stdin.write('status\n');
    out = await printed(/DroppedEggs\.CheckForEggsRange: .*\n/, mark);
    assert.match(out, /^status: up \d+ s \| .*\| culled \d+ \(destroy \d+, kill \d+\)/m);
    assert.match(out, new RegExp(`\\n  Rex_Character_BP_C: \\d+ in the world, .*\\n    ${escape(rex)}\\n`));
    assert.match(out, /\n  all classes: \d+ in the world, \d+ alive, \d+ babies \(\d+ wild\); culled/);
    assert.match(out, /Config in force \(read by tw\.reload on the console at \d+ s; accepted by the plugin, 2 warnings\):/);
    assert.match(out, /\n  IntervalToKill: 300 \(default\)\n/);
    assert.match(out, new RegExp(`\\n    \\[0\\] "${escape(rexC)}"  \\(no class in the world has this path\\)\\n`));

    // Over RCON: a file the plugin refuses. The client gets the plugin's own reply; the console
    // shows why, and that the plugin keeps the file it read before.
    fs.writeFileSync(configPath, BAD_CONFIG);
    mark = server.output.length;
    const result = await client(port, ['tw.reload'], { raw: true });
    assert.deepStrictEqual(result.lines.map((l) => l.body), ['Tarnwick: Failed to reload config']);
    out = await printed(/the plugin keeps the config it .*\n/, mark);
    assert.match(out, new RegExp(
      'Config check at tw\\.reload over RCON \\(request 1001\\) at \\d+ s:\\n' +
      '  refused by the plugin, 1 problem: .*\\n' +
      '    culling: IntervalToKill cannot be read, so no creature that begins play gets a check.*\\n' +
      '    mating gate: works as set\\n' +
      '    problem: IntervalToKill: type must be number, but is string; write a number without quotes\\n' +
      '  the plugin keeps the config it read by tw\\.reload on the console at \\d+ s\\n'), out);
    assert.ok(out.indexOf('[Tarnwick][critical] Failed to reload config!') < out.indexOf('Config check'),
              'the plugin\'s own line comes first');

    // The mended file: culling every wild baby a second after it begins play, the Rex spared.
    fs.writeFileSync(configPath, JSON.stringify({ IntervalToKill: 1, IgnoreDinos: [rex] }));
    mark = server.output.length;
    server.child.stdin.write('TW.Reload\n');
    await printed(/Config check at tw\.reload on the console at \d+ s:\n  accepted by the plugin, no warnings\n/, mark);
    mark = server.output.length;
    await server.waitFor(/status: up \d+ s \| .*culled [1-9]\d* \(destroy/, mark);
    mark = server.output.length;
    server.child.stdin.write('  status  \n');
    out = await printed(/DroppedEggs\.CheckForEggsRange: .*\n/, mark);
    assert.match(out, new RegExp(`\\n  Rex_Character_BP_C: .*; culled 0 \\(destroy 0, kill 0\\)\\n    ${escape(rex)}  \\(listed in IgnoreDinos: spared\\)\\n`), out);
    const culledOthers = [...out.matchAll(/\n  \w+_C: .*; culled (\d+) /g)].map((m) => Number(m[1]));
    assert.ok(culledOthers.some((n) => n > 0), out);
    assert.match(out, new RegExp(`\\n    \\[0\\] "${escape(rex)}"  \\(spares Rex_Character_BP_C\\)\\n`));
    assert.match(out, /\n  IntervalToKill: 1\n/);

    server.child.stdin.write('quit\n');
    const { code } = await server.exit();
    assert.strictEqual(code, 0);
  } finally {
    server.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// `text` with the characters that mean something in a regular expression escaped.
function escape(text) { return text.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&'); }

// SIGTERM stops the server cleanly, detaching the plugin; its temporary folder goes.
async function stopsOnSigterm() {
  const server = new Server(['--creatures', '50', '--rcon-port', '0'],
                            { ...process.env, TARNWICK_RCON_PASSWORD: PASSWORD });
  try {
    const folder = (await server.waitFor(/Server folder: (\S+) \(temporary/))[1];
    await server.waitFor(/Ready\./);
    server.child.kill('SIGTERM');
    const { code } = await server.exit();
    assert.strictEqual(code, 0);
    assert.match(server.output, /Shutting down \(SIGTERM\)/);
    assert.match(server.output, /Plugin detached and unloaded/);
    assert.match(server.output, /Clean-up at unload: clean \(/);
    assert.ok(!fs.existsSync(folder), 'the temporary server folder is removed');
    assert.ok(!server.output.includes(PASSWORD), 'the password never appears in the output');
  } finally {
    server.kill();
  }
}

// A console that cannot be written (a full disk, standard output closed) stops the server with
// exit status 1 and says why on standard error; the host's log never takes standard output's
// place.
async function consoleThatCannotBeWritten() {
  for (const { redirect, reason } of [{ redirect: '>/dev/full', reason: 'No space left on device' },
                                      { redirect: '>&-', reason: 'Bad file descriptor' }]) {
    const dir = path.join(tempDir(), 'server');
    const child = spawn('sh', ['-c', `exec "$0" serve --server-dir "$1" --creatures 10 ${redirect}`,
                               SIM, dir], { stdio: ['pipe', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d) => { stderr += d; });
    try {
      const code = await new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no exit; stderr:\n${stderr}`)), WAIT_MS);
        child.on('exit', (c) => { clearTimeout(timer); resolve(c); });
      });
      assert.strictEqual(code, 1, stderr);
      assert.strictEqual(stderr, `tarnwick-sim: cannot write serve's console to standard output (${reason})\n`);
      const log = fs.readFileSync(path.join(dir, 'ArkApi', 'logs', 'ArkApi.log'), 'utf8');
      assert.doesNotMatch(log, /Server folder|Population|Ready/, 'console lines in the log');
    } finally {
      if (child.exitCode === null) child.kill('SIGKILL');
      fs.rmSync(path.dirname(dir), { recursive: true, force: true });
    }
  }
}

async function main() {
  const tests = [withRcon, withoutRconUntilEndOfInput, checksTheConfigAtStart,
                 checksTheConfigAtEveryReload, stopsOnSigterm, consoleThatCannotBeWritten];
  let failed = 0;
  for (const test of tests) {
    try {
      await test();
      console.log(`ok ${test.name}`);
    } catch (error) {
      failed += 1;
      console.log(`FAILED ${test.name}: ${error.stack || error}`);
    }
  }
  process.exitCode = failed ? 1 : 0;
}

main();
